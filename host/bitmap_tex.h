// The host's bitmap texture map: a PNG image tiled over UVW space. It samples with bilinear
// filtering that wraps around at the edges, so a tile repeats seamlessly; image row 0 is at v = 1
// (the top of the picture faces +v). The map holds its file's name and decodes the file when
// it is first needed (LoadMapFiles before a render, or the first sample), at the file's own
// depth; render threads may evaluate it at once.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "host/api.h"
#include "host/png_image.h"
#include "host/texmap.h"

constexpr Class_ID kBitmapTexClassId(0x2d1f7a02, 0x00000000);

class GEOLUME_HOST_API BitmapTex : public Texmap {
 public:
  Class_ID ClassID() override { return kBitmapTexClassId; }
  std::string GetClassName() override { return "Bitmap"; }

  // Names path as the map's image, checking its header (readPngHeader) without decoding it.
  // False, with error, when it is no readable PNG file; the map then keeps the file it had.
  bool SetMapName(const std::string& path, std::string* error = nullptr);
  const std::string& GetMapName() const { return path_; }
  // The decoded image; null before the first decode or when the file could not be read.
  const StoredImage* image() const { return ready_.load(std::memory_order_acquire); }

  // Bilinear, wrapped sample at (u, v) of mapping channel MappingChannel(); black without image.
  AColor EvalColor(ShadeContext& sc) override;
  AColor sample(float u, float v) const;

  // Decodes the named file when the map has no image yet (a file missing or damaged before is
  // tried again); the map stays black while it cannot be read. Main thread. A relative name is
  // looked for beside the scene file first (host/map_files.h).
  void LoadMapFiles(TimeValue t) override;

  // The gamma the file was opened with: 0 for the file's own, 1.0 to take its samples as linear
  // values (roughness and normal maps). Saved with the scene.
  float gamma = 0.0f;

  ReferenceTarget* Clone(RemapDir& remap) override;
  // The file name and gamma; a loaded map decodes its file when first needed (a file gone or
  // damaged since leaves the map black).
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

 private:
  // The decoded image, decoding it on the first call since the name was set.
  const StoredImage* loaded() const;
  void decode() const;  // with loadMutex_ held
  void setPath(const std::string& path);

  std::string path_;
  mutable std::mutex loadMutex_;
  mutable std::shared_ptr<const StoredImage> image_;  // under loadMutex_; shared by clones
  mutable std::atomic<const StoredImage*> ready_{nullptr};
  mutable bool tried_ = false;  // under loadMutex_: a decode since the name was set
};
