/*
 * Checks what a new camera shows under the 2D and 3D projections by sending world points through
 * its matrices and comparing the clip or screen coordinates that come out. The expected numbers
 * rest on a view of 450 x 240 units. Camera::create() takes its defaults from the shared Director,
 * so a test that wants the 3D projection sets it before creating the camera. The last test adds
 * cameras to a scene and checks the order they are kept in for rendering.
 */
#include <gtest/gtest.h>

#include "engine/2d/Camera.h"
#include "engine/2d/Scene.h"
#include "engine/2d/tests/SceneGraphFixture.h"

namespace engine {
namespace {

using CameraTest = testing::SceneGraphTest;

// Divides by w so that both projections can be compared with the same -1 to 1 range. The point
// must not lie in the plane of the eye, where w is 0.
Vector4D clipOf(const Camera& camera, const Vector3D& p) {
    const Vector4D v = camera.viewProjectionMatrix().transform(Vector4D(p.x, p.y, p.z, 1.0f));
    return Vector4D(v.x / v.w, v.y / v.w, v.z / v.w, 1.0f);
}

TEST_F(CameraTest, OrthographicDefaultMapsTheViewOntoClipSpace) {
    Camera* camera = Camera::create();
    EXPECT_EQ(camera->type(), CameraType::Orthographic);
    EXPECT_EQ(camera->nearPlane(), -1024.0f);
    EXPECT_EQ(camera->farPlane(), 1024.0f);
    const Vector4D origin = clipOf(*camera, Vector3D(0, 0, 0));
    EXPECT_NEAR(origin.x, -1.0f, 1e-6f);
    EXPECT_NEAR(origin.y, -1.0f, 1e-6f);
    // The default 2D view puts world (0, 0) at clip (-1, -1) and the far corner (450, 240) at (1,
    // 1), so one world unit is one view unit.
    const Vector4D corner = clipOf(*camera, Vector3D(450, 240, 0));
    EXPECT_NEAR(corner.x, 1.0f, 1e-6f);
    EXPECT_NEAR(corner.y, 1.0f, 1e-6f);
    const Vector2D screen = camera->projectToScreen(Vector3D(100, 60, 0));
    EXPECT_NEAR(screen.x, 100.0f, 1e-3f);
    EXPECT_NEAR(screen.y, 60.0f, 1e-3f);
}

TEST_F(CameraTest, UnprojectingBothDepthsGivesTheRayThroughThePixel) {
    struct Case {
        const char* name;
        Projection projection;
    };
    for (const Case& c : {Case{"2D", Projection::Projection2D}, Case{"3D", Projection::Projection3D}}) {
        SCOPED_TRACE(c.name);
        Director::instance()->setProjection(c.projection);
        Camera* camera = Camera::create();
        // A z of -1 and one of 1 pick the two ends of the depth range under the same pixel.
        const Vector3D nearPoint = camera->unprojectToWorld(Vector3D(300, 50, -1));
        const Vector3D farPoint = camera->unprojectToWorld(Vector3D(300, 50, 1));
        for (const Vector3D& world : {nearPoint, farPoint}) {
            const Vector2D back = camera->projectToScreen(world);
            EXPECT_NEAR(back.x, 300.0f, 0.01f);
            EXPECT_NEAR(back.y, 50.0f, 0.01f);
        }
        // Only without perspective does the ray run parallel to the z axis, so x and y keep the
        // pixel's values and just z differs.
        if (c.projection == Projection::Projection2D) {
            EXPECT_NEAR(nearPoint.x, 300.0f, 1e-3f);
            EXPECT_NEAR(farPoint.y, 50.0f, 1e-3f);
            EXPECT_NE(nearPoint.z, farPoint.z);
        }
    }
}

TEST_F(CameraTest, PerspectiveDefaultLooksAtTheViewCentre) {
    Director::instance()->setProjection(Projection::Projection3D);
    Camera* camera = Camera::create();
    EXPECT_EQ(camera->type(), CameraType::Perspective);
    const float zEye = Director::instance()->eyeDistance();
    EXPECT_EQ(camera->position3D(), Vector3D(225, 120, zEye));
    // The eye stands at z = zEye, so this far plane lies 120 units behind the z = 0 plane.
    EXPECT_FLOAT_EQ(camera->farPlane(), zEye + 120.0f);
    const Vector4D centre = clipOf(*camera, Vector3D(225, 120, 0));
    EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
    const Vector4D corner = clipOf(*camera, Vector3D(450, 240, 0));
    EXPECT_NEAR(corner.x, 1.0f, 1e-4f);
    EXPECT_NEAR(corner.y, 1.0f, 1e-4f);

    Matrix4 at;
    // Ten units behind the z = 0 plane, so the depth counted from the eye is zEye + 10.
    Matrix4::makeTranslation(225, 120, -10, at);
    EXPECT_NEAR(camera->depthInView(at), zEye + 10.0f, 1e-3f);
}

TEST_F(CameraTest, InitDefaultWithAnEmptyViewLeavesTheCameraAsItWas) {
    Camera* camera = Camera::create();
    const Matrix4 before = camera->projectionMatrix();
    // A position away from the default, so that a camera set up afresh would show in the last
    // check.
    camera->setPosition(7, 8);
    Director::instance()->updateViewSizeInPoints(Size(0, 0));
    EXPECT_TRUE(camera->initDefault());
    EXPECT_EQ(camera->projectionMatrix(), before);
    EXPECT_EQ(camera->position(), Vector2D(7, 8));
}

TEST_F(CameraTest, ViewMatrixFollowsTheCameraPlacement) {
    Camera* camera = Camera::create();
    camera->setPosition(100, 0);
    // With the camera at x = 100, world x = 100 takes the place x = 0 had before, the left edge at
    // -1.
    const Vector4D moved = clipOf(*camera, Vector3D(100, 0, 0));
    EXPECT_NEAR(moved.x, -1.0f, 1e-6f) << "a camera moved right shows the world shifted left";
    EXPECT_EQ(camera->renderOrder(), 0x7F00);
}

TEST_F(CameraTest, SceneRendersOncePerCameraInDepthOrderAndClearsTheVisitingCamera) {
    Scene* scene = Scene::create();
    // Added before the camera of lower depth, so the expected order cannot come from the order of
    // adding. The third camera in the list is the scene's own.
    Camera* late = Camera::create();
    late->setDepth(1);
    Camera* early = Camera::create();
    early->setDepth(0);
    scene->addChild(late);
    scene->addChild(early);
    scene->onEnter();
    const auto& cameras = scene->cameras();
    ASSERT_EQ(cameras.size(), 3u);
    EXPECT_EQ(cameras[0], scene->defaultCamera());
    EXPECT_EQ(cameras[1], early);
    EXPECT_EQ(cameras[2], late);
    scene->render(nullptr, Matrix4::IDENTITY, nullptr);
    EXPECT_EQ(Camera::visitingCamera(), nullptr);
    scene->onExit();
}

}  // namespace
}  // namespace engine
