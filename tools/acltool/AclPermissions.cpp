/*
 * Turns the permission names of an -ace into one access mask. It uses one name table per object
 * type, built once on first use and looked up by lower-cased name. Masks picks the table and
 * PermissionMask ORs the bits of every name. The other two functions give the exit code for an
 * unknown name and the ACE flags used when i: is not given.
 */
#include "tools/acltool/AclPermissions.h"

#include <map>

#include "base/Text.h"
#include "tools/acltool/AclExitCodes.h"

namespace qoz::acltool {

namespace {

using MaskTable = std::map<std::u16string, std::uint32_t>;  // by lower-cased name

// Many rows are two spellings of one right, a short one and one that spells out the constant, so
// either may be written.
const MaskTable& FileMasks() {
  static const MaskTable table = {{u"read", 0x00020089},
                                  {u"write", 0x00000116},
                                  {u"list_folder", 0x000200A9},
                                  {u"read_ex", 0x000200A9},
                                  {u"read_execute", 0x000200A9},
                                  {u"change", 0x000301BF},
                                  {u"profile", 0x000701BF},
                                  {u"full", 0x000F01FF},
                                  {u"traverse", 0x20},
                                  {u"file_traverse", 0x20},
                                  {u"list_dir", 0x1},
                                  {u"file_list_directory", 0x1},
                                  {u"read_attr", 0x80},
                                  {u"file_read_attributes", 0x80},
                                  {u"read_ea", 0x8},
                                  {u"file_read_ea", 0x8},
                                  {u"add_file", 0x2},
                                  {u"file_add_file", 0x2},
                                  {u"add_subdir", 0x4},
                                  {u"file_add_subdirectory", 0x4},
                                  {u"write_attr", 0x100},
                                  {u"file_write_attributes", 0x100},
                                  {u"write_ea", 0x10},
                                  {u"file_write_ea", 0x10},
                                  {u"del_child", 0x40},
                                  {u"file_delete_child", 0x40},
                                  {u"delete", 0x10000},
                                  {u"read_dacl", 0x20000},
                                  {u"read_control", 0x20000},
                                  {u"write_dacl", 0x40000},
                                  {u"write_dac", 0x40000},
                                  {u"write_owner", 0x80000}};
  return table;
}

// In this table only read and full combine several rights; every other name is a single bit.
const MaskTable& RegistryMasks() {
  static const MaskTable table = {{u"read", 0x00020019},      {u"full", 0x000F003F},
                                  {u"query_val", 0x1},        {u"key_query_value", 0x1},
                                  {u"set_val", 0x2},          {u"key_set_value", 0x2},
                                  {u"create_subkey", 0x4},    {u"key_create_sub_key", 0x4},
                                  {u"enum_subkeys", 0x8},     {u"key_enumerate_sub_keys", 0x8},
                                  {u"notify", 0x10},          {u"key_notify", 0x10},
                                  {u"create_link", 0x20},     {u"key_create_link", 0x20},
                                  {u"delete", 0x10000},       {u"read_access", 0x20000},
                                  {u"read_control", 0x20000}, {u"write_dacl", 0x40000},
                                  {u"write_dac", 0x40000},    {u"write_owner", 0x80000}};
  return table;
}

const MaskTable& ServiceMasks() {
  static const MaskTable table = {{u"read", 0x0002018D},
                                  {u"start_stop", 0x000201FD},
                                  {u"full", 0x000F01FF},
                                  {u"service_query_config", 0x1},
                                  {u"service_change_config", 0x2},
                                  {u"service_query_status", 0x4},
                                  {u"service_enumerate_dependents", 0x8},
                                  {u"service_start", 0x10},
                                  {u"service_stop", 0x20},
                                  {u"service_pause_continue", 0x40},
                                  {u"service_interrogate", 0x80},
                                  {u"service_user_defined_control", 0x100}};
  return table;
}

// kPrinter, kShare, kWmi and kNone have no table, so every permission name for them counts as
// unknown.
const MaskTable* Masks(ObjectType type) {
  switch (type) {
    case ObjectType::kFile:
      return &FileMasks();
    case ObjectType::kRegistry:
      return &RegistryMasks();
    case ObjectType::kService:
      return &ServiceMasks();
    default:
      return nullptr;
  }
}

}  // namespace

// Example: kFile with {"READ", "write"} gives 0x00020089 | 0x00000116 = 0x0002019F. An empty list
// gives 0, not nullopt.
std::optional<std::uint32_t> PermissionMask(ObjectType type,
                                            const std::vector<std::u16string>& names) {
  const MaskTable* table = Masks(type);
  if (table == nullptr) return std::nullopt;
  std::uint32_t mask = 0;
  for (const std::u16string& name : names) {
    const auto found = table->find(LowerCase(name));
    // The first unknown name ends the lookup; the names after it are not checked.
    if (found == table->end()) return std::nullopt;
    // Names whose rights overlap, such as "read_ex" and "list_folder", just set the same bits
    // again.
    mask |= found->second;
  }
  return mask;
}

// Every type other than registry and service, including those without a table, gets the file code.
int BadPermissionExitCode(ObjectType type) {
  switch (type) {
    case ObjectType::kRegistry:
      return exitcode::kBadRegistryPermission;
    case ObjectType::kService:
      return exitcode::kBadServicePermission;
    default:
      return exitcode::kBadFilePermission;
  }
}

// Example: {"read", "LIST_FOLDER"} for a file gives 0x2, and {"read"} gives 0x3; one name equal to
// list_folder, ignoring case, is enough.
std::uint8_t DefaultInheritance(ObjectType type, const std::vector<std::u16string>& names) {
  switch (type) {
    case ObjectType::kFile:
      for (const std::u16string& name : names)
        if (EqualsIgnoringCase(name, u"list_folder")) return 0x2;
      return 0x3;
    case ObjectType::kRegistry:
      // Registry keys get 0x2 whatever the names are.
      return 0x2;
    default:
      return 0;
  }
}

}  // namespace qoz::acltool
