/*
 * A static flag, set before the call, lets only the first component start the service.
 */
#include "game/services/SocialSdkInit.h"

#include "game/services/Services.h"

namespace game {

void SocialSdkInit::OnFirstFrame() {
    if (isSocialSdkInited) return;
    isSocialSdkInited = true;
    Services::Social().Initialize();
}

} // namespace game
