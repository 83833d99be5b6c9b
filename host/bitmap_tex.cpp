// Bitmap texture sampling and its class descriptor. Texel centres sit at half-texel offsets, so
// u = (x + 0.5) / width hits column x exactly; neighbours beyond an edge come from the opposite
// edge.
#include "host/bitmap_tex.h"

#include <cmath>

#include "host/chunk_io.h"
#include "host/class_desc.h"
#include "host/class_directory.h"
#include "host/map_files.h"
#include "host/shade_context.h"

namespace {

// Samples a PNG as a texture with bilinear filtering, decoding it on first use. setPath stores a
// name and drops the old image; loaded() then decodes under loadMutex_ and publishes the result
// through ready_, which later samples read without taking the lock. image_ owns the pixels that
// ready_ points to, and tried_ keeps a file that failed from being decoded again at each sample.
// Save and Load keep the path and the gamma in one chunk each.
constexpr uint16_t kFileNameChunk = 0x0100;
constexpr uint16_t kGammaChunk = 0x0101;

int wrapIndex(long long i, int n) {
  // The remainder takes the sign of i, so a negative one needs n added: for n = 4, -1 stays -1 and
  // becomes 3, while 5 gives 1.
  const long long m = i % n;
  return static_cast<int>(m < 0 ? m + n : m);
}

}  // namespace

bool BitmapTex::SetMapName(const std::string& path, std::string* error) {
  PngHeader header;
  // Reading the header first means a file that fails here leaves the current map in place and
  // dependents untold.
  if (!readPngHeader(path, header, error)) return false;
  setPath(path);
  NotifyDependents(Interval::Forever(), kPartTexmap, RefMessage::kChange);
  return true;
}

void BitmapTex::setPath(const std::string& path) {
  std::lock_guard<std::mutex> lock(loadMutex_);
  path_ = path;
  ready_.store(nullptr, std::memory_order_release);
  image_.reset();
  tried_ = false;
}

// Callers must hold loadMutex_. tried_ is set before anything can fail, so an empty path or a
// failed read counts as an attempt too.
void BitmapTex::decode() const {
  tried_ = true;
  if (path_.empty()) return;
  auto image = std::make_shared<StoredImage>();
  if (!readPng(resolveMapFile(path_), *image, nullptr)) return;
  image_ = std::move(image);
  ready_.store(image_.get(), std::memory_order_release);
}

const StoredImage* BitmapTex::loaded() const {
  if (const StoredImage* im = ready_.load(std::memory_order_acquire)) return im;
  std::lock_guard<std::mutex> lock(loadMutex_);
  // Another thread may have decoded while this one waited for the lock, so ready_ is looked at
  // again.
  if (!ready_.load(std::memory_order_relaxed) && !tried_) decode();
  return ready_.load(std::memory_order_relaxed);
}

void BitmapTex::LoadMapFiles(TimeValue) {
  std::lock_guard<std::mutex> lock(loadMutex_);
  // tried_ is not consulted here, so a file that failed earlier gets another attempt.
  if (!ready_.load(std::memory_order_relaxed)) decode();
}

AColor BitmapTex::sample(float u, float v) const {
  const StoredImage* image = loaded();
  if (!image || image->empty()) return {0.0f, 0.0f, 0.0f, 1.0f};
  const StoredImage& im = *image;
  const float fx = u * static_cast<float>(im.width) - 0.5f;
  const float fy = (1.0f - v) * static_cast<float>(im.height) - 0.5f;
  // NaN and infinity have no integer value, so they must be turned away before the conversion to a
  // texel index.
  if (!std::isfinite(fx) || !std::isfinite(fy)) return {0.0f, 0.0f, 0.0f, 1.0f};
  const double x0f = std::floor(static_cast<double>(fx)), y0f = std::floor(static_cast<double>(fy));
  const float tx = fx - static_cast<float>(x0f), ty = fy - static_cast<float>(y0f);
  // With width 4 and u = 0, fx is -0.5: x0 wraps from -1 to 3, x1 is 0 and tx is 0.5, an even mix
  // of the last and first columns.
  const int x0 = wrapIndex(static_cast<long long>(x0f), im.width);
  const int y0 = wrapIndex(static_cast<long long>(y0f), im.height);
  const int x1 = x0 + 1 == im.width ? 0 : x0 + 1;
  const int y1 = y0 + 1 == im.height ? 0 : y0 + 1;
  float out[4];
  for (int k = 0; k < 4; ++k) {
    const float a = im.value(x0, y0, k), b = im.value(x1, y0, k);
    const float c = im.value(x0, y1, k), d = im.value(x1, y1, k);
    const float top = a + (b - a) * tx;
    const float bottom = c + (d - c) * tx;
    out[k] = top + (bottom - top) * ty;
  }
  return {out[0], out[1], out[2], out[3]};
}

AColor BitmapTex::EvalColor(ShadeContext& sc) {
  const Point3 uvw = sc.UVW(MappingChannel());
  return sample(uvw.x, uvw.y);
}

ReferenceTarget* BitmapTex::Clone(RemapDir& remap) {
  auto* copy = new BitmapTex;
  copy->SetName(GetName());
  copy->path_ = path_;
  copy->gamma = gamma;
  {
    std::lock_guard<std::mutex> lock(loadMutex_);
    // The copy shares the decoded pixels instead of reading the file again; with tried_ copied as
    // well, it does not retry a failed file when sampled.
    copy->image_ = image_;
    copy->ready_.store(image_.get(), std::memory_order_release);
    copy->tried_ = tried_;
  }
  BaseClone(this, copy, remap);
  return copy;
}

IOResult BitmapTex::Save(ISave* isave) {
  isave->BeginChunk(kFileNameChunk);
  isave->WriteString(path_);
  isave->EndChunk();
  isave->BeginChunk(kGammaChunk);
  isave->WriteValue(gamma);
  isave->EndChunk();
  return IOResult::kOk;
}

IOResult BitmapTex::Load(ILoad* iload) {
  IOResult r;
  while ((r = iload->OpenChunk()) == IOResult::kOk) {
    if (iload->CurChunkID() == kFileNameChunk) {
      std::string path;
      if (iload->ReadString(path) != IOResult::kOk) return IOResult::kError;
      // Unlike SetMapName, setPath keeps the name even if the file cannot be read, so a later save
      // still writes it.
      setPath(path);
      // A file the scene names but that is not there is told of once, as the scene opens.
      PngHeader header;
      if (!path.empty() && !readPngHeader(resolveMapFile(path), header, nullptr))
        reportMissingMapFile(path);
    } else if (iload->CurChunkID() == kGammaChunk) {
      if (iload->ReadValue(gamma) != IOResult::kOk) return IOResult::kError;
    }
    iload->CloseChunk();
  }
  return r == IOResult::kEnd ? IOResult::kOk : IOResult::kError;
}

namespace {

class BitmapTexDesc : public ClassDesc2 {
 public:
  ReferenceTarget* Create(bool) override { return new BitmapTex; }
  const char* ClassName() override { return "Bitmap"; }
  SClass_ID SuperClassID() override { return kTexmapClassId; }
  Class_ID ClassID() override { return kBitmapTexClassId; }
};

BitmapTexDesc gBitmapTexDesc;
const bool gBitmapTexRegistered = theClassDirectory().addClass(&gBitmapTexDesc);

}  // namespace
