// Viewport redraw of one node: ask the object for its items, then realise and display each.
#include "host/render_items.h"

#include "host/mesh.h"
#include "host/node.h"

void MeshRenderItem::Display(DrawContext& dc) {
  VertexColorMaterial material;
  if (!material.Initialize(dc)) return;
  const int passes = dc.ActivateMaterial(material);
  for (int p = 0; p < passes; ++p) {
    dc.ActivatePass(p);
    dc.DrawPrimitive(PrimitiveType::kTriangleList, 0, mesh_.numFaces());
  }
  dc.FinishPasses();
}

int MeshRenderItem::GetPrimitiveCount() const {
  return mesh_.numFaces();
}

int drawNode(INode* node, TimeValue t, DrawContext& dc) {
  Object* obj = node ? node->GetObjectRef() : nullptr;
  if (!obj) return 0;
  RenderItemContainer items;
  UpdateDisplayContext display{t};
  UpdateNodeContext nodeContext{node};
  if (!obj->UpdatePerNodeItems(display, nodeContext, items)) return 0;
  dc.SetWorldMatrix(node->GetObjectTM(t));
  for (int i = 0; i < items.GetNumberOfRenderItems(); ++i) {
    ICustomRenderItem* item = items.GetRenderItem(i);
    item->Realize(dc);
    item->Display(dc);
  }
  return items.GetNumberOfRenderItems();
}
