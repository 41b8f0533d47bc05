/*
 * Keeps a reference to the DataFolder given at construction, which must outlive this object.
 */
#pragma once
namespace engine {
class DataFolder;
class Preferences {
  public:
    explicit Preferences(DataFolder& folder) : folder_(folder) {}

  private:
    DataFolder& folder_;
};
} // namespace engine
