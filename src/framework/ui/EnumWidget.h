#pragma once
// Widget ids for UIManager::RegisterWidget / CreateWidget. No widget is defined yet.
enum class EnumWidget : int {};
