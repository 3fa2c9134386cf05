// The texts of the dialogs' confirm and cancel buttons ("확인", "취소"), in the handset's code page.
#pragma once

namespace dialog_texts {

inline constexpr char kOk[] = "\xC8\xAE\xC0\xCE";
inline constexpr char kCancel[] = "\xC3\xEB\xBC\xD2";

}  // namespace dialog_texts
