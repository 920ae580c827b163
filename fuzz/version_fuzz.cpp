// libFuzzer target for the version reader: every input is read both as a
// whole executable file and as a bare version resource, so the fuzzer
// reaches the resource-tree walk and the VS_VERSIONINFO parser directly.
#include <cstddef>
#include <cstdint>
#include <span>

#include "tools/Version.h"
#include "tools/VersionResource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::span<const unsigned char> bytes(data, size);
  const brisvane::VersionRecord fromImage = brisvane::ReadVersionRecord(bytes);
  const brisvane::VersionRecord fromResource = brisvane::ParseVersionResource(bytes);
  // Exercise the text composition too; the result is discarded.
  volatile std::size_t length =
      brisvane::VersionText(fromImage).size() + brisvane::VersionText(fromResource).size();
  (void)length;
  return 0;
}
