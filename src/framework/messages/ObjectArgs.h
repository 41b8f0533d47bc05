#pragma once
// The argument array handed to screens when they are opened (`UIManager::OpenUI`) and to their
// `OnLoadData`: any number of boxed values of any type.
#include <any>
#include <vector>

using ObjectArgs = std::vector<std::any>;
