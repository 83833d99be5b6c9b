// The scene: the nodes in creation order, keyed by unique handles, and the selection. The scene
// owns its nodes; deleting a node drops its references, so an object or material nothing else
// references goes with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/api.h"
#include "host/node.h"

class GEOLUME_HOST_API Scene {
 public:
  Scene() = default;
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  // A new node showing obj (may be null), named uniqueName(name), or after the object's class
  // when name is empty.
  INode* CreateObjectNode(Object* obj, const std::string& name = {});
  // Tells the node's dependents it is going away, then deletes it. False for a foreign node.
  bool DeleteNode(INode* node);
  // Deletes every node and clears the undo history (restore records may name them).
  void clear();

  int NodeCount() const { return int(nodes_.size()); }
  INode* GetNode(int i) const { return nodes_[i]; }
  const std::vector<INode*>& nodes() const { return nodes_; }
  INode* GetINodeByHandle(uint32_t handle) const;
  // The first node of that name, or null.
  INode* GetINodeByName(const std::string& name) const;
  // base when no node has that name, else base followed by the lowest free number of three
  // digits: "Terrain", "Terrain001", "Terrain002"...
  std::string uniqueName(const std::string& base) const;

  void SelectNode(INode* node, bool clearOthers = true);
  void DeselectNode(INode* node);
  void ClearSelection();
  int GetSelNodeCount() const;
  INode* GetSelNode(int i) const;  // in scene order

  // For the scene file: a node with a given handle (later handles follow it), and moving the
  // nodes of a fully loaded scene into this one in place of its own.
  INode* createNodeWithHandle(uint32_t handle, const std::string& name);
  void takeNodesFrom(Scene& loaded);

 private:
  std::vector<INode*> nodes_;
  uint32_t nextHandle_ = 1;
};

// The host's scene.
GEOLUME_HOST_API Scene& theScene();
