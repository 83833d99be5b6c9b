// The host's bitmap texture map: a PNG image tiled over UVW space. It samples with bilinear
// filtering that wraps around at the edges, so a tile repeats seamlessly; image row 0 is at v = 1
// (the top of the picture faces +v). The image is read on the main thread when the file is set
// or the scene loads, and only read afterwards, so render threads may evaluate it at once.
#pragma once

#include <memory>
#include <string>

#include "host/api.h"
#include "host/png_image.h"
#include "host/texmap.h"

constexpr Class_ID kBitmapTexClassId(0x2d1f7a02, 0x00000000);

class GEOLUME_HOST_API BitmapTex : public Texmap {
 public:
  Class_ID ClassID() override { return kBitmapTexClassId; }
  std::string GetClassName() override { return "Bitmap"; }

  // Reads path as the map's image. False, with error, when it is no readable PNG file; the map
  // then keeps the file it had.
  bool SetMapName(const std::string& path, std::string* error = nullptr);
  const std::string& GetMapName() const { return path_; }
  const FloatImage* image() const { return image_.get(); }

  // Bilinear, wrapped sample at (u, v) of mapping channel MappingChannel(); black without image.
  AColor EvalColor(ShadeContext& sc) override;
  AColor sample(float u, float v) const;

  // Reads the named file when the map has no image (it was missing when the name was set or
  // the scene loaded); the map stays black while it cannot be read. Relative names are looked for
  // beside the scene file first.
  void LoadMapFiles(TimeValue t) override;

  // The gamma the file was opened with: 0 for the file's own, 1.0 to take its samples as linear
  // values (roughness and normal maps). Saved with the scene.
  float gamma = 0.0f;

  ReferenceTarget* Clone(RemapDir& remap) override;
  // The file name and gamma; loading reads the file again (a file gone since leaves the map
  // black).
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

 private:
  // Reads the named file, found as the host finds map files (host/map_files.h); a file it
  // cannot read is reported missing and leaves the map without image.
  void readNamedFile();

  std::string path_;
  std::shared_ptr<const FloatImage> image_;
};
