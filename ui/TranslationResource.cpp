/*
 * Loads the module's RCDATA resource kTranslationTableId and decodes its bytes to text. A failed
 * load gives nullopt; the decoded text is returned as it comes.
 */
#include "ui/TranslationResource.h"

#include "files/TextEncoding.h"

namespace qoz {

std::optional<std::u16string> LoadTranslationText(Port& port) {
  const auto bytes = port.resources.LoadModuleResource(
      port::ResourceId::Number(port::kRtRcData), port::ResourceId::Number(kTranslationTableId));
  if (!bytes.ok()) return std::nullopt;
  return DecodeTextBuffer(port.system, bytes.value).text;
}

}  // namespace qoz
