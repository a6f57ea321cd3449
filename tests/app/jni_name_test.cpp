// The exported name of the host's native callback, made by the build from the class path.
#include <dlfcn.h>
#include <jni.h>

#include "app_fixture.h"

namespace app_test {
namespace {

// Compares the symbol names made by the build with the expected spellings, then finds the real
// exported symbol by name in the running process and calls it, so both the name and its effect are
// checked.
#define JNI_NAME_PAIR(i) \
    { JNI_NAME_MADE_##i, JNI_NAME_EXPECTED_##i }

TEST(JniNameTest, ClassPathsAreMangledByTheNativeMethodRule) {
    const std::pair<const char*, const char*> cases[] = {
        JNI_NAME_PAIR(0), JNI_NAME_PAIR(1), JNI_NAME_PAIR(2), JNI_NAME_PAIR(3), JNI_NAME_PAIR(4),
    };
    // A case added to the build's list without a row above stops the compile instead of going
    // untested.
    static_assert(sizeof(cases) / sizeof(cases[0]) == JNI_NAME_CASES);
    for (const auto& [made, expected] : cases) {
        EXPECT_STREQ(made, expected);
    }
}

using ExportedCallbackTest = AppTest;

TEST_F(ExportedCallbackTest, TheCallbackIsExportedUnderItsNameAndPostsTheReward) {
    using Native = void (*)(JNIEnv*, jobject);
    auto callback = reinterpret_cast<Native>(dlsym(RTLD_DEFAULT, CALLCPP_SYMBOL));
    ASSERT_NE(callback, nullptr) << CALLCPP_SYMBOL << " is not exported";
    gs::get_free_dress_video = 1;
    callback(nullptr, nullptr);
    // The callback has returned but has only queued its work; the frame below does the writes.
    EXPECT_TRUE(recorder.store().empty());
    frames(1);
    EXPECT_EQ(recorder.store(), (std::vector<StoreOp>{boolOp("dress", true), flushOp()}));
    EXPECT_EQ(countLog("get_free_item_video callRewardedVideo"), 1u);
}

}  // namespace
}  // namespace app_test
