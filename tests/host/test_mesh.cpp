// Mesh basics: map channel bookkeeping, the cached bounding box and ray intersection.
#include <gtest/gtest.h>

#include "host/mesh.h"
#include "host/triobj.h"

namespace {

// Two unit right triangles, one at z = 0 and one at z = 2 wound the other way.
Mesh twoTriangles() {
  Mesh m;
  m.verts = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 2}, {1, 0, 2}, {0, 1, 2}};
  m.faces.resize(2);
  m.faces[0].set(0, 1, 2, kEdgeVisibleAll, 1, 0);
  m.faces[1].set(3, 5, 4, kEdgeVisibleAll, 1, 3);
  m.invalidateGeometry();
  return m;
}

TEST(MeshRay, HitsNearestFaceWithBarycentricsAndNormal) {
  const Mesh m = twoTriangles();
  RayHit hit;
  // From below, straight up through (0.25, 0.5): the z = 0 face comes first.
  ASSERT_TRUE(m.intersectRay({{0.25f, 0.5f, -1.0f}, {0, 0, 1}}, hit));
  EXPECT_EQ(hit.face, 0);
  EXPECT_NEAR(hit.at, 1.0f, 1e-6f);
  EXPECT_NEAR(hit.bary.x, 0.25f, 1e-6f);
  EXPECT_NEAR(hit.bary.y, 0.25f, 1e-6f);
  EXPECT_NEAR(hit.bary.z, 0.5f, 1e-6f);
  EXPECT_EQ(hit.normal, Point3(0, 0, 1));

  // From above, down with a direction of length 2: distance in units of the direction.
  ASSERT_TRUE(m.intersectRay({{0.25f, 0.5f, 5.0f}, {0, 0, -2}}, hit));
  EXPECT_EQ(hit.face, 1);
  EXPECT_NEAR(hit.at, 1.5f, 1e-6f);
  EXPECT_EQ(hit.normal, Point3(0, 0, -1));

  // The origin between the faces: only what lies ahead counts.
  ASSERT_TRUE(m.intersectRay({{0.1f, 0.1f, 1.0f}, {0, 0, 1}}, hit));
  EXPECT_EQ(hit.face, 1);
  EXPECT_NEAR(hit.at, 1.0f, 1e-6f);
}

TEST(MeshRay, Misses) {
  const Mesh m = twoTriangles();
  RayHit hit;
  hit.face = 77;
  EXPECT_FALSE(m.intersectRay({{0.6f, 0.6f, -1.0f}, {0, 0, 1}}, hit));  // outside the hypotenuse
  EXPECT_FALSE(m.intersectRay({{0.2f, 0.2f, 3.0f}, {0, 0, 1}}, hit));   // both faces behind
  EXPECT_FALSE(m.intersectRay({{0.2f, 0.2f, 1.0f}, {1, 0, 0}}, hit));   // parallel
  EXPECT_FALSE(Mesh().intersectRay({{0, 0, 0}, {0, 0, 1}}, hit));
  EXPECT_EQ(hit.face, 77);
}

TEST(MeshRay, HitsAnEdgeAndWorksAtLargeScale) {
  Mesh m;
  m.verts = {{-5e5f, -5e5f, 100}, {5e5f, -5e5f, 100}, {5e5f, 5e5f, 100}};
  m.faces.resize(1);
  m.faces[0].set(0, 1, 2, kEdgeVisibleAll, 0, 0);
  RayHit hit;
  ASSERT_TRUE(m.intersectRay({{0, 0, 1000}, {0, 0, -1}}, hit));  // on the edge 0 -> 2
  EXPECT_NEAR(hit.at, 900.0f, 1e-3f);
}

TEST(Mesh, BoundingBoxFollowsInvalidation) {
  Mesh m = twoTriangles();
  EXPECT_EQ(m.boundingBox().pmin, Point3(0, 0, 0));
  EXPECT_EQ(m.boundingBox().pmax, Point3(1, 1, 2));
  m.verts[0] = {-3, 0, 0};
  m.invalidateGeometry();
  EXPECT_EQ(m.boundingBox().pmin, Point3(-3, 0, 0));
  const Box3 moved = m.boundingBox(TransMatrix({10, 0, 0}));
  EXPECT_EQ(moved.pmin, Point3(7, 0, 0));
  EXPECT_TRUE(Mesh().boundingBox().IsEmpty());
}

TEST(Mesh, MapChannels) {
  Mesh m;
  m.setNumMapChannels(3);
  EXPECT_FALSE(m.mapChannelEnabled(1));
  m.enableMapChannel(1, true);
  m.mapChannel(1).verts.resize(4);
  EXPECT_TRUE(m.mapChannelEnabled(1));
  m.setNumMapChannels(5);
  EXPECT_EQ(m.mapChannel(1).verts.size(), 4u);  // growing keeps existing channels
  m.enableMapChannel(1, false);
  EXPECT_FALSE(m.mapChannelEnabled(1));
  EXPECT_TRUE(m.mapChannel(1).verts.empty());
  EXPECT_FALSE(m.mapChannelEnabled(9));
  const uint64_t g = m.geometryRevision(), t = m.topologyRevision();
  m.invalidateGeometry();
  m.invalidateTopology();
  EXPECT_GT(m.geometryRevision(), g);
  EXPECT_GT(m.topologyRevision(), t);
}

TEST(TriObject, HoldsAndClonesItsMesh) {
  TriObject* tri = CreateNewTriObject();
  EXPECT_EQ(tri->ClassID(), triObjectClassID);
  EXPECT_EQ(tri->SuperClassID(), kGeomObjectClassId);
  tri->mesh = twoTriangles();
  tri->mesh.setNumMapChannels(2);
  tri->mesh.enableMapChannel(1, true);
  tri->mesh.mapChannel(1).verts = {{0.5f, 0.5f, 0}};
  RemapDir remap;
  auto* copy = static_cast<TriObject*>(tri->Clone(remap));
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, tri);
  tri->mesh.verts[0] = {9, 9, 9};
  EXPECT_EQ(copy->mesh.numFaces(), 2);
  EXPECT_EQ(copy->mesh.verts[0], Point3(0, 0, 0));
  EXPECT_EQ(copy->mesh.faces[1].material, 3);
  ASSERT_TRUE(copy->mesh.mapChannelEnabled(1));
  EXPECT_EQ(copy->mesh.mapChannel(1).verts[0], Point3(0.5f, 0.5f, 0));
  delete copy;
  delete tri;
}

}  // namespace
