/*
 * Passes calls straight on to the SDK's shared objects, looking the ad bridge up anew on each
 * click and keeping no state.
 */
#include "sdk/ui/NewBehaviourScript.h"

#include "sdk/SDKMananger.h"
#include "sdk/ads/MixtureAd.h"
#include "sdk/ads/SdkMgr.h"

void NewBehaviourScript::onclick() {
    if (Vel::Lumo::MixtureAd* ad = Vel::Lumo::SdkMgr::MixtureAd.Get())
        ad->ShowMixtureAd("block_refresh", false, [](const std::string&) {}, {}, {}, {}, {});
}

void NewBehaviourScript::Buried(const std::string& str) { SDKMananger::instance().Track(str); }
