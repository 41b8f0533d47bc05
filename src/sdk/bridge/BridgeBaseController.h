#pragma once
// Base of the SDK bridges' controller behaviours: the same one-instance-per-type base as the ad bridge's
// controller (BaseController<T>), under the name the SDK bridges use.
#include "sdk/ads/BaseController.h"

template <class T> using BridgeBaseController = BaseController<T>;
