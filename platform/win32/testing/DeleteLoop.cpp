// The baseline of the Wine benchmark of installed-file removal (bench/wine-uninstall-bench.sh):
// the least a program can do to remove a list of files. It reads a list file (UTF-8, one path
// a line), deletes every path with DeleteFileW, then removes every path that ends with a
// backslash as a folder with RemoveDirectoryW, from the last such line to the first, and
// prints what it did and how long it took (QueryPerformanceCounter):
//   delete_loop: files 20000 deleted 20000 folders 21 removed 21 read_s 0.0040 delete_s 1.2345
// Exit code 0 when every path went, 1 when some did not, 2 when the list cannot be read.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32/WindowsHeaders.h"

namespace {

struct PathList {
  std::vector<std::wstring> files;
  std::vector<std::wstring> folders;
};

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to, LARGE_INTEGER frequency) {
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::wstring WideFromUtf8(const char* text, int length) {
  const int wide = ::MultiByteToWideChar(CP_UTF8, 0, text, length, nullptr, 0);
  std::wstring result(static_cast<std::size_t>(wide), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text, length, result.data(), wide);
  return result;
}

bool ReadList(const wchar_t* path, PathList& list) {
  HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  std::string bytes;
  bool read = ::GetFileSizeEx(file, &size) != 0 && size.QuadPart < 0x7fffffff;
  if (read) {
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD got = 0;
    read = ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) != 0 &&
           got == bytes.size();
  }
  ::CloseHandle(file);
  if (!read) return false;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::size_t stop = end;
    if (stop > start && bytes[stop - 1] == '\r') --stop;
    if (stop > start) {
      std::wstring line = WideFromUtf8(bytes.data() + start, static_cast<int>(stop - start));
      if (line.back() == L'\\') {
        line.pop_back();
        list.folders.push_back(std::move(line));
      } else {
        list.files.push_back(std::move(line));
      }
    }
    start = end + 1;
  }
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  LARGE_INTEGER frequency{}, begin{}, listed{}, done{};
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&begin);
  PathList list;
  if (argc != 2 || !ReadList(argv[1], list)) {
    std::fprintf(stderr, "delete_loop: usage: delete_loop <list file of paths>\n");
    return 2;
  }
  ::QueryPerformanceCounter(&listed);
  std::size_t deleted = 0;
  for (const std::wstring& path : list.files) {
    if (::DeleteFileW(path.c_str()) != 0) ++deleted;
  }
  std::size_t removed = 0;
  for (auto folder = list.folders.rbegin(); folder != list.folders.rend(); ++folder) {
    if (::RemoveDirectoryW(folder->c_str()) != 0) ++removed;
  }
  ::QueryPerformanceCounter(&done);
  std::printf(
      "delete_loop: files %zu deleted %zu folders %zu removed %zu read_s %.4f delete_s %.4f\n",
      list.files.size(), deleted, list.folders.size(), removed, Seconds(begin, listed, frequency),
      Seconds(listed, done, frequency));
  return deleted == list.files.size() && removed == list.folders.size() ? 0 : 1;
}
