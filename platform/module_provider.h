#pragma once
// Hands AdPlug's players a module's bytes in place: nothing touches the
// disk. Header-only, so that build tools linking AdPlug alone can use it.
#include <adplug/fprovide.h>
#include <libbinio/binstr.h>

#include <cstdint>
#include <span>
#include <string>

namespace zepa {

class ModuleProvider final : public CFileProvider {
 public:
  explicit ModuleProvider(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  binistream* open(std::string) const override {
    // binisstream only reads, but its constructor takes a mutable pointer.
    auto* stream = new binisstream(const_cast<std::uint8_t*>(bytes_.data()), bytes_.size());
    stream->setFlag(binio::BigEndian, false);  // the module's words are little-endian on any host
    return stream;
  }
  void close(binistream* stream) const override { delete stream; }

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace zepa
