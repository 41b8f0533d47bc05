#pragma once
// Daily-task kinds as the server names them. For now the one the SDK reports itself.
namespace QM {

struct TaskType {
    static constexpr const char* BindingWX = "default_wechatbinding";
};

} // namespace QM
