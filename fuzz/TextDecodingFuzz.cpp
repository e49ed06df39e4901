// libFuzzer target over the text decoding of the file layer: DetectTextEncoding, DecodeText's
// own UTF-8 decoding against the system's, DecodeTextBuffer, and OpenForInput with ReadLine to the
// end of a file holding the input, on the simulated machine. The first byte also picks the encoding
// ReadLine splits the file in, so every encoding meets arbitrary bytes. Reading must end, advance
// on every line, and raise nothing but the file layer's own errors.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/RunContext.h"
#include "files/TextEncoding.h"
#include "files/TextFiles.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"

namespace {

constexpr char16_t kPath[] = u"C:\\Fuzz\\input.txt";
constexpr std::uint32_t kEncodings[] = {qoz::kEncodingAnsi,    qoz::kEncodingUtf8,
                                        qoz::kEncodingUtf16Le, qoz::kEncodingUtf16Be,
                                        qoz::kEncodingUtf32Le, qoz::kEncodingUtf32Be};

struct Bed {
  qoz::sim::SimMachine machine;
  qoz::sim::SimProcess& process = machine.CreateProcess(u"C:\\Tools\\qozun.exe", u"qozun.exe");
  qoz::RunContext run{process.port()};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Bed* bed = new Bed();
  const std::span<const std::uint8_t> bytes(data, size);

  const std::uint32_t detected = qoz::DetectTextEncoding(bytes);
  bool known = false;
  for (const std::uint32_t e : kEncodings) known = known || e == detected;
  if (!known) std::abort();

  // The detector fed in pieces agrees with the one-piece detection.
  qoz::TextEncodingDetector pieces(size);
  for (std::size_t at = 0, piece = 1; at < size; at += piece, piece = piece * 2 + 1)
    if (!pieces.Feed(bytes.subspan(at, std::min(piece, size - at)))) break;
  if (pieces.Result() != detected) std::abort();

  // The file layer's own UTF-8 decoding reads every input as the system does.
  qoz::port::System& system = bed->process.port().system;
  const auto byTheSystem = system.MultiByteToWideChar(
      qoz::kEncodingUtf8, std::string(reinterpret_cast<const char*>(data), size));
  if (qoz::DecodeText(system, bytes, qoz::kEncodingUtf8) != byTheSystem.value) std::abort();

  const qoz::DecodedText decoded = qoz::DecodeTextBuffer(bed->process.port().system, bytes);
  if (decoded.text.find(u'\0') != std::u16string::npos) std::abort();

  bed->machine.Files().PutFile(kPath, std::vector<std::uint8_t>(data, data + size));
  for (int pass = 0; pass < 2; ++pass) {
    try {
      const qoz::InputOpened opened = qoz::OpenForInput(bed->run, kPath, 1);
      if (pass == 1 && size > 0)
        bed->run.files.OpenFiles[1].encoding = kEncodings[data[0] % std::size(kEncodings)];
      else if (opened.encoding != bed->run.files.OpenFiles[1].encoding)
        std::abort();
      std::size_t lines = 0;
      while (true) {
        const qoz::LineRead line = qoz::ReadLine(bed->run, 1);
        if (++lines > size + 1) std::abort();  // every line but the last consumes bytes
        if (!line.moreFollows) break;
      }
    } catch (const qoz::FileError&) {
      std::abort();  // a file that exists and is readable raises nothing
    }
    qoz::CloseFile(bed->run, 1);
  }
  if (bed->process.HandleCount() != 0) std::abort();
  return 0;
}
