#pragma once
// The application object and the native initialisation hook.
#include "engine/director.h"

class GameApplication : public engine::Application {
public:
    GameApplication();
    ~GameApplication() override;
    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

// The native initialisation hook the host glue calls once, with the host's environment pointer:
// logs under the tag "main" and creates the one GameApplication (which lives until the process
// ends, or until destroy_app() in tests and the player).
void native_app_init(void* env);
void destroy_app();

// Destroys the application and puts every engine service and game global back to the start of a
// process, so that the player and the tests can launch again as a fresh process would.
void reset_process();
