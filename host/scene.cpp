// Scene node bookkeeping. Handles are never reused within a session, so a handle saved in an
// undo record or a parameter cannot come to name a different node.
#include "host/scene.h"

#include <algorithm>
#include <cstdio>

#include "host/hold.h"

Scene& theScene() {
  // Never destroyed: plug-in objects must be gone before their module unloads, which the class
  // directory sees to; at exit nothing is left to tear down.
  static Scene* scene = new Scene;
  return *scene;
}

Scene::~Scene() {
  while (!nodes_.empty()) DeleteNode(nodes_.back());
}

INode* Scene::CreateObjectNode(Object* obj, const std::string& name) {
  std::string base = name.empty() && obj ? obj->GetObjectName() : name;
  INode* node = createNodeWithHandle(nextHandle_, uniqueName(base.empty() ? "Node" : base));
  if (obj) node->SetObjectRef(obj);
  return node;
}

INode* Scene::createNodeWithHandle(uint32_t handle, const std::string& name) {
  INode* node = new INode(handle, name);
  nodes_.push_back(node);
  nextHandle_ = std::max(nextHandle_, handle + 1);
  return node;
}

bool Scene::DeleteNode(INode* node) {
  auto it = std::find(nodes_.begin(), nodes_.end(), node);
  if (it == nodes_.end()) return false;
  nodes_.erase(it);
  node->DeleteAllRefs();
  delete node;  // its destructor tells the dependents (kTargetDeleted)
  return true;
}

void Scene::clear() {
  theHold().clearHistory();
  while (!nodes_.empty()) DeleteNode(nodes_.back());
}

void Scene::takeNodesFrom(Scene& loaded) {
  clear();
  nodes_ = std::move(loaded.nodes_);
  loaded.nodes_.clear();
  nextHandle_ = std::max(nextHandle_, loaded.nextHandle_);
}

INode* Scene::GetINodeByHandle(uint32_t handle) const {
  for (INode* n : nodes_)
    if (n->GetHandle() == handle) return n;
  return nullptr;
}

INode* Scene::GetINodeByName(const std::string& name) const {
  for (INode* n : nodes_)
    if (n->GetName() == name) return n;
  return nullptr;
}

std::string Scene::uniqueName(const std::string& base) const {
  if (!GetINodeByName(base)) return base;
  for (int i = 1;; ++i) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%03d", i);
    std::string candidate = base + suffix;
    if (!GetINodeByName(candidate)) return candidate;
  }
}

void Scene::SelectNode(INode* node, bool clearOthers) {
  if (clearOthers) ClearSelection();
  if (node) node->selected_ = true;
}

void Scene::DeselectNode(INode* node) {
  if (node) node->selected_ = false;
}

void Scene::ClearSelection() {
  for (INode* n : nodes_) n->selected_ = false;
}

int Scene::GetSelNodeCount() const {
  return int(std::count_if(nodes_.begin(), nodes_.end(), [](INode* n) { return n->Selected(); }));
}

INode* Scene::GetSelNode(int i) const {
  for (INode* n : nodes_)
    if (n->Selected() && i-- == 0) return n;
  return nullptr;
}
