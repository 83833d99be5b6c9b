// What the plug-in's published interface needs of the terrain material without including it:
// setting the output the texture export forces (-1 lets the map's own output apply).
#pragma once

class MaterialOutputOverride {
 public:
  virtual void setOutputOverride(int output) = 0;

 protected:
  ~MaterialOutputOverride() = default;
};
