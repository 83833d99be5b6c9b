// Render items: what an object hands the viewport to draw for one of its nodes. Each redraw the
// host asks the object for its items (UpdatePerNodeItems), then realises every item (builds its
// buffers when out of date) and displays it through the draw context. Custom items are
// reference-counted: the handles in a container hold one reference each, and so may the object.
#pragma once

#include <vector>

#include "host/api.h"
#include "host/draw_context.h"
#include "host/interval.h"

class INode;
class Mesh;

class GEOLUME_HOST_API ICustomRenderItem {
 public:
  ICustomRenderItem() = default;
  ICustomRenderItem(const ICustomRenderItem&) = delete;
  ICustomRenderItem& operator=(const ICustomRenderItem&) = delete;

  // Builds or refreshes the item's device data before it is displayed.
  virtual void Realize(DrawContext& dc) = 0;
  virtual void Display(DrawContext& dc) = 0;
  virtual int GetPrimitiveCount() const = 0;

  void AddRef() { ++refs_; }
  // Deletes the item with its last reference.
  void Release() {
    if (--refs_ == 0) delete this;
  }
  int refCount() const { return refs_; }

 protected:
  virtual ~ICustomRenderItem() = default;

 private:
  int refs_ = 0;
};

// One reference to a custom item.
class GEOLUME_HOST_API CustomRenderItemHandle {
 public:
  CustomRenderItemHandle() = default;
  explicit CustomRenderItemHandle(ICustomRenderItem* item) { reset(item); }
  CustomRenderItemHandle(const CustomRenderItemHandle& o) { reset(o.item_); }
  CustomRenderItemHandle& operator=(const CustomRenderItemHandle& o) {
    if (this != &o) reset(o.item_);
    return *this;
  }
  ~CustomRenderItemHandle() { reset(nullptr); }
  void reset(ICustomRenderItem* item) {
    if (item) item->AddRef();
    if (item_) item_->Release();
    item_ = item;
  }
  ICustomRenderItem* get() const { return item_; }

 private:
  ICustomRenderItem* item_ = nullptr;
};

class GEOLUME_HOST_API RenderItemContainer {
 public:
  void AddRenderItem(const CustomRenderItemHandle& item) { items_.push_back(item); }
  void ClearAllRenderItems() { items_.clear(); }
  int GetNumberOfRenderItems() const { return int(items_.size()); }
  ICustomRenderItem* GetRenderItem(int i) const { return items_[i].get(); }

 private:
  std::vector<CustomRenderItemHandle> items_;
};

// What the viewport tells an object when it asks for items: the time shown.
struct UpdateDisplayContext {
  TimeValue time = 0;
};

// The node the items are for.
struct UpdateNodeContext {
  INode* node = nullptr;
};

// The host's item for a mesh: its faces as one triangle list. The mesh must outlive the item.
class GEOLUME_HOST_API MeshRenderItem : public ICustomRenderItem {
 public:
  explicit MeshRenderItem(const Mesh& mesh) : mesh_(mesh) {}
  void Realize(DrawContext&) override {}
  void Display(DrawContext& dc) override;
  int GetPrimitiveCount() const override;

 private:
  const Mesh& mesh_;
};

// One viewport redraw of node at t: the object's items, realised and displayed with the node's
// object transform as world matrix. Returns the number of items drawn.
GEOLUME_HOST_API int drawNode(INode* node, TimeValue t, DrawContext& dc);
