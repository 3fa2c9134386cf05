// The screen factory: the class of each page id.
#include "qv_page_manager.h"
#include "qv_page.h"
#include "qv_charge_guide.h"
#include "qv_confirm_adult.h"
#include "qv_confirm_person.h"
#include "qv_download_gpos.h"
#include "qv_game_app.h"
#include "qv_game_genre_list.h"
#include "qv_game_genre_main.h"
#include "qv_http.h"
#include "qv_index.h"
#include "qv_information.h"
#include "qv_input_my_info.h"
#include "qv_input_phone_bill_info_page.h"
#include "qv_input_phone_info.h"
#include "qv_leak.h"
#include "qv_lock_popup_page.h"
#include "qv_main.h"
#include "qv_member_join_fail_popup.h"
#include "qv_member_join_popup.h"
#include "qv_member_policy_list.h"
#include "qv_member_policy_view.h"
#include "qv_my_guide.h"
#include "qv_my_info.h"
#include "qv_my_page.h"
#include "qv_notice_detail.h"
#include "qv_notice_list.h"
#include "qv_parent_agree.h"
#include "qv_phone_bill_end.h"
#include "qv_product_detail_ex.h"
#include "qv_product_permit_popup.h"
#include "qv_product_review_list.h"
#include "qv_samsung_mall_list.h"
#include "qv_samsung_mall_main.h"
#include "qv_search_request.h"
#include "qv_search_response.h"
#include "qv_select_card.h"
#include "qv_select_settle_system.h"
#include "qv_server_setting.h"
#include "qv_settle_end.h"
#include "qv_test.h"
#include "qv_update.h"

// Builds a fresh page object for ids 0 to 39. createPage calls this when no factory is installed
// or the factory returns null, and again after each close, so each opening starts from a newly
// constructed screen.
QVPage* QVPageManager::newPageOfId(int id) {
  switch (id) {
    // The id is the index into the manager's page slots and history, so these numbers must stay in
    // step with the ids that openPage and replacePage are given.
    case 0: return new QVIndex();
    case 1: return new QVMain();
    case 2: return new QVGameApp();
    case 3: return new QVGameGenreMain();
    case 4: return new QVGameGenreList();
    case 5: return new QVProductDetailEx();
    case 6: return new QVProductReviewList();
    case 7: return new QVLockPopupPage();
    case 8: return new QVProductPermitPopup();
    case 9: return new QVSearchRequest();
    case 10: return new QVSearchResponse();
    case 11: return new QVMemberPolicyList();
    case 12: return new QVMemberPolicyView();
    case 13: return new QVMemberJoinPopup();
    case 14: return new QVMemberJoinFailPopup();
    case 15: return new QVMyPage();
    case 16: return new QVSelectSettleSystem();
    case 17: return new QVSelectCard();
    case 18: return new QVInputMyInfo();
    case 19: return new QVSettleEnd();
    case 20: return new QVInputPhoneInfo();
    case 21: return new QVPhoneBillEnd();
    case 22: return new QVMyGuide();
    case 23: return new QVChargeGuide();
    case 24: return new QVNoticeList();
    case 25: return new QVNoticeDetail();
    case 26: return new QVConfirmPerson();
    case 27: return new QVParentAgree();
    case 28: return new QVDownloadGpos();
    case 29: return new QVConfirmAdult();
    case 30: return new QVInputPhoneBillInfoPage();
    case 31: return new QVHttp();
    case 32: return new QVTest();
    case 33: return new QVServerSetting();
    case 34: return new QVInformation();
    case 35: return new QVMyInfo();
    case 36: return new QVLeak();
    case 37: return new QVSamsungMallMain();
    case 38: return new QVSamsungMallList();
    case 39: return new QVUpdate();
    // Any other id yields null. createPage then stores an empty slot, for which getPage returns
    // null and openPage fails.
    default: return nullptr;
  }
}
