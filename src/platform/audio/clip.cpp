// WAV clips: 16-bit PCM, mono or stereo, read and written; the silent clip for missing files.
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/audio/audio.h"
#include "platform/log/log.h"
#include "platform/scene/asset_registry.h"

namespace tb {
namespace {

// Reads little-endian, so the bytes 22 56 00 00 (hex) give 0x5622, or 22050. Each char goes
// through uint8_t first, since a signed char of 0x80 or more would otherwise spread its sign into
// the higher bytes. The caller must make sure that four bytes exist at the offset.
std::uint32_t u32(const std::string& b, std::size_t at) {
  return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
         std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}
std::uint16_t u16(const std::string& b, std::size_t at) {
  return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}

// Writes the low byte first on any host, the counterpart of u32().
void put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
void put16(std::string& out, std::uint16_t v) {
  out.push_back(char(v & 0xFF));
  out.push_back(char(v >> 8));
}

// Clips loaded through the registry carry the path as their name, while load_clip_file() uses the
// bare file name.
[[maybe_unused]] const bool registered = assets::add_kind(AssetKind{
    "sound", "sounds", ".wav",
    [](const std::string& bytes, const std::string& path, std::string& error) -> std::shared_ptr<Asset> {
      auto clip = audio::parse_wav(bytes, path, error);
      if (clip) clip->resource_path = path;
      return clip;
    },
    [] { return std::static_pointer_cast<Asset>(audio::silent_clip("missing")); }});

}  // namespace

// samples counts both channels, so 44100 stereo samples at 22050 Hz last one second. A rate or
// channel count of zero or less gives 0 instead of a division by zero.
float AudioClip::length() const {
  if (sample_rate <= 0 || channels <= 0) return 0;
  return float(samples.size() / std::size_t(channels)) / float(sample_rate);
}

// Walks the RIFF chunks, taking "fmt " and "data" and stepping over the rest. On failure it
// returns null and sets error.
std::shared_ptr<AudioClip> audio::parse_wav(const std::string& b, const std::string& name, std::string& error) {
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
    error = "not a RIFF WAVE file";
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  bool have_format = false, have_data = false;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::string id = b.substr(at, 4);
    const std::uint32_t size = u32(b, at + 4);
    const std::size_t body = at + 8;
    // The loop condition guarantees body <= b.size(), so the subtraction cannot wrap. This check
    // also keeps the later reads and the copy inside the buffer.
    if (size > b.size() - body) {
      error = "chunk '" + id + "' runs past the end of the file";
      return nullptr;
    }
    if (id == "fmt ") {
      if (size < 16) { error = "format chunk too short"; return nullptr; }
      std::uint16_t format = u16(b, body);
      const std::uint16_t channels = u16(b, body + 2);
      const std::uint32_t rate = u32(b, body + 4);
      const std::uint16_t bits = u16(b, body + 14);
      // The sub-format occupies bytes 24 and 25 of the chunk, hence the minimum of 26.
      if (format == 0xFFFE && size >= 26) format = u16(b, body + 24);  // extensible: the sub-format
      if (format != 1 || bits != 16) { error = "only 16-bit PCM is supported"; return nullptr; }
      if (channels != 1 && channels != 2) { error = "only mono or stereo is supported"; return nullptr; }
      if (rate == 0 || rate > 384000) { error = "bad sample rate"; return nullptr; }
      clip->channels = channels;
      clip->sample_rate = int(rate);
      have_format = true;
    } else if (id == "data") {
      if (!have_format) { error = "data before the format chunk"; return nullptr; }
      // Whole frames only: 10 bytes of stereo hold two 4-byte frames, so 4 samples are kept and
      // the last 2 bytes dropped.
      const std::size_t frame = std::size_t(clip->channels) * 2;
      clip->samples.resize(size / frame * std::size_t(clip->channels));
      std::memcpy(clip->samples.data(), b.data() + body, clip->samples.size() * 2);  // little-endian host
      have_data = true;
    }
    // RIFF pads chunks to an even size without counting the pad byte, so a chunk of 5 bytes
    // advances by 6.
    at = body + size + (size & 1);
  }
  if (!have_format || !have_data) {
    error = have_format ? "no data chunk" : "no format chunk";
    return nullptr;
  }
  return clip;
}

// Writes the 44-byte header and then the samples. The RIFF size leaves out the first 8 bytes,
// hence 36 + data: 4 mono samples make 8 data bytes, a RIFF size of 44 and a file of 52 bytes.
std::string audio::encode_wav(const AudioClip& clip) {
  const std::uint32_t data = std::uint32_t(clip.samples.size() * 2);
  std::string out;
  out.reserve(44 + data);
  out += "RIFF";
  put32(out, 36 + data);
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, 1);
  put16(out, std::uint16_t(clip.channels));
  put32(out, std::uint32_t(clip.sample_rate));
  put32(out, std::uint32_t(clip.sample_rate * clip.channels * 2));
  put16(out, std::uint16_t(clip.channels * 2));
  put16(out, 16);
  out += "data";
  put32(out, data);
  out.append(reinterpret_cast<const char*>(clip.samples.data()), data);
  return out;
}

std::shared_ptr<AudioClip> audio::silent_clip(std::string name) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->samples.assign(std::size_t(clip->sample_rate / 4), 0);  // a quarter second, so it behaves like a clip
  return clip;
}

std::shared_ptr<AudioClip> audio::load_clip_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // This text survives when the file cannot be opened or is empty, as parse_wav() then does not
  // run; otherwise parse_wav() replaces it.
  std::string error = "missing file";
  const std::size_t slash = path.find_last_of('/');
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  // "sounds/step.wav" becomes "step"; a file called just ".wav" keeps its name, so the result is
  // not empty.
  if (name.size() > 4 && name.ends_with(".wav")) name.resize(name.size() - 4);
  if (!bytes.empty())
    if (auto clip = parse_wav(bytes, name, error)) return clip;
  log_warning("sound " + path + ": " + error + "; playing silence");
  return silent_clip(name);
}

}  // namespace tb
