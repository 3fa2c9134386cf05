// The history classes and USIM through the script test host, over a stand-in for the port's history stores and
// USIM device: entries joined received first, searches by number and date, sorts (the numbers as numbers), items
// with empty fields, the USIM device opened with handle 0, read, written and closed, and natives called on
// objects of another class.
#include <gtest/gtest.h>

#include <string>

#include "device_port_double.h"
#include "script_host.h"

namespace {

using port_double::record;
using widget_test::ScriptHost;

// Each test starts from the same four history stores and a closed, empty USIM double, then loads a
// script that makes `calls` over both call stores and a `show` helper that prints each entry as
// number:talkingTime in the object's current order.
class HistoryScript : public ScriptHost {
 protected:
  void SetUp() override {
    ScriptHost::SetUp();
    // The received call store holds two entries and the sent store one, so the joined call history
    // counts 2 + 1 = 3. The received message entry has every field empty, for the empty-field
    // cases.
    port_double::histories = {
        {"CALLRECVHISTORY",
         {record(false, "01012345", 1, "2010-01-05 10:00", 30), record(false, "0105678", 2, "2010-02-01 09:00", 5)}},
        {"CALLSENTHISTORY", {record(true, "0105999", 0, "2010-01-20 12:00", 256)}},
        {"SMSRECVHISTORY", {record(false, "", 0, "", 0)}},
        {"SMSSENTHISTORY", {record(true, "0101", 0, "2010-03-01", 0)}},
    };
    // The written bytes and the open marker are reset so the final USIM checks see only that
    // test's own calls.
    port_double::usimWritten.clear();
    port_double::usimOpen = 0;
    // start returns 0 once the script has loaded; ASSERT stops the test here otherwise.
    ASSERT_EQ(start("var calls = new CallHistory(widget); var done = true;"
                    "function show(h) { var out = []; for (var i = 0; i < h.getCount(); i++) {"
                    "  var it = h.getItem(i); out.push(it.number + ':' + it.talkingTime); } return out.join(); }"),
              0);
  }
  // expected is the printed value of the script, or "<failed>" when the eval fails; error is the
  // recorded code and message, "0 " when nothing was recorded.
  struct Case {
    std::string script;
    std::string expected;
    std::string error;
  };
  void check(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
      // The recorded error is cleared before each case, so error() reports only what that one
      // script set, and a "0 " case proves it set nothing.
      g_widgetError = {};
      EXPECT_EQ(eval(c.script), c.expected) << c.script;
      EXPECT_EQ(error(), c.error) << c.script;
    }
  }
};

// Index 2 is the only sent entry, so received entries come first. An index past either end gives
// null with no error, while a string index fails.
TEST_F(HistoryScript, CallsReceivedFirstThenSent) {
  check({
      {"calls.getCount()", "3", "0 "},
      {"calls.getCount(1)", "<failed>", "4 Invalid Argument"},
      {"show(calls)", "01012345:30,0105678:5,0105999:256", "0 "},
      {"var it = calls.getItem(2); [it.isSent, it.recvKind, it.date].join('|')", "true|0|2010-01-20 12:00", "0 "},
      {"calls.getItem(0).isSent", "false", "0 "},
      {"it instanceof HistroyItem", "true", "0 "},
      {"calls.getItem(3)", "null", "0 "},
      {"calls.getItem(-1)", "null", "0 "},
      {"calls.getItem('1')", "<failed>", "4 Invalid Parameters"},
      {"new CallHistory(widget, 'SENT').getCount()", "1", "0 "},
      {"new CallHistory(widget, 'RECV').getCount()", "2", "0 "},
      {"new CallHistory(widget, 'RECVSENT').getCount()", "3", "0 "},
      // Only RECV and SENT select: ALL names neither.
      {"new CallHistory(widget, 'ALL').getCount()", "<failed>", "2 getCount() null value"},
  });
}

// Searches return indexes into the joined list: 0 and 1 received, 2 sent. '0105' is inside 0105678
// and 0105999 but not 01012345, so INCLUDE gives 1,2; SENT keeps 2 and RECV keeps 1. A date search
// naming neither RECV nor SENT gives null, though '2010-01' is in two dates.
TEST_F(HistoryScript, SearchesByNumberAndDate) {
  check({
      {"calls.search('0105', 'NUMBER INCLUDE SENT').join()", "2", "0 "},
      {"calls.search('0105', 'NUMBER INCLUDE').join()", "1,2", "0 "},
      {"calls.search('0105', 'INCLUDE RECV').join()", "1", "0 "},
      {"calls.search('0105', 'NUMBER').length", "0", "0 "},
      {"calls.search('0105678', 'EQUAL ALL').join()", "1", "0 "},
      {"calls.search('2010-01', 'DATE INCLUDE')", "null", "0 "},
      {"calls.search('2010', 'DATE INCLUDE RECV').join()", "0,1", "0 "},
      {"calls.search('', 'DATE INCLUDE SENT').join()", "2", "0 "},
      {"calls.search('0105', 5)", "<failed>", "4 Invalid Parameters"},
      {"calls.search('0105')", "<failed>", "4 Invalid Parameters"},
  });
}

// Each sort reorders the entries in place, largest first, and later getItem and search indexes
// follow that order. Phone numbers sort as text, so '0105999', '0105678', '01012345' is the order,
// although the last is the largest as a number. DATE gives 2010-02-01, 2010-01-20, 2010-01-05, and
// an unknown key leaves the previous order.
TEST_F(HistoryScript, SortsDescendingNumbersAsNumbers) {
  check({
      {"calls.sort('ISSENT'); show(calls)", "0105999:256,01012345:30,0105678:5", "0 "},
      // 256 is stored as the bytes 00 01 00 00: as text it would sort last.
      {"calls.sort('TALKINGTIME'); show(calls)", "0105999:256,01012345:30,0105678:5", "0 "},
      {"calls.sort('RECVKIND'); show(calls)", "0105678:5,01012345:30,0105999:256", "0 "},
      {"calls.sort('BY NUMBER'); show(calls)", "0105999:256,0105678:5,01012345:30", "0 "},
      {"calls.sort('DATE'); show(calls)", "0105678:5,0105999:256,01012345:30", "0 "},
      {"calls.sort('NOTHING'); show(calls)", "0105678:5,0105999:256,01012345:30", "0 "},
      {"calls.sort(1)", "<failed>", "4 Invalid Parameters"},
      // The indexes of a search follow the order.
      {"calls.search('0105999', 'NUMBER').join()", "1", "0 "},
      {"calls.getItem(1).number", "0105999", "0 "},
  });
}

// An empty date reads back as null but an empty number as ''. The ISSENT sort moves the sent entry
// to index 0, so the search for the empty number among received entries returns 1.
TEST_F(HistoryScript, MessagesWithEmptyFields) {
  check({
      {"var sms = new SmsHistory(widget); sms.getCount()", "2", "0 "},
      {"var r = sms.getItem(0); (r.date === null) + '|' + (r.number === '') + '|' + r.isSent", "true|true|false",
       "0 "},
      {"sms.getItem(1).date", "2010-03-01", "0 "},
      // Only ISSENT, NUMBER and DATE sort messages.
      {"sms.sort('TALKINGTIME'); sms.getItem(0).isSent", "false", "0 "},
      {"sms.sort('ISSENT'); sms.getItem(0).isSent", "true", "0 "},
      {"sms.search('', 'NUMBER RECV').join()", "1", "0 "},
  });
}

// The states seen are 0 after close, 1 after open, 2 after a successful read or write, and 4 with
// error code -9 after the refused read of 0. A count of 65536 is accepted and returns the state to
// 2, while 65537 is refused.
TEST_F(HistoryScript, UsimOpensWithHandleZero) {
  check({
      {"var u = new USIM(null); u.open()", "true", "0 "},
      {"u.getState() + ' ' + u.getErrorCode()", "1 0", "0 "},
      {"u.getData()", "null", "0 "},
      {"u.read(16)", "true", "0 "},
      {"u.getState() + ' ' + u.getData()", "2 USIM-DATA-012345", "0 "},
      // A read of the device's whole text and beyond: the buffer's text ends after the bytes read.
      {"u.read(40); u.getData().length", "40", "0 "},
      {"u.write('abc', 1)", "true", "0 "},
      {"u.getState()", "2", "0 "},
      {"u.read(0)", "false", "0 "},
      {"u.getState() + ' ' + u.getErrorCode()", "4 -9", "0 "},
      {"u.read(65537)", "false", "0 "},
      {"u.read(65536) + ' ' + u.getState()", "true 2", "0 "},
      {"u.close()", "true", "0 "},
      {"u.getState()", "0", "0 "},
  });
  // After close the double holds the text written, and its open marker is back at 0.
  EXPECT_EQ(port_double::usimWritten, "abc");
  EXPECT_EQ(port_double::usimOpen, 0);
}

// CallHistory's getCount accepts an SmsHistory and returns that object's count of 2, while a
// Phonebook fails with a null-value error. USIM's read on a history object returns 0 with error
// code 1 instead of failing.
TEST_F(HistoryScript, NativesRefuseObjectsOfOtherClasses) {
  check({
      {"var sms = new SmsHistory(widget); var u = new USIM(null); var pb = new Phonebook(widget); 0", "0", "0 "},
      {"calls.getCount.call(sms)", "2", "0 "},
      {"calls.getCount.call(pb)", "<failed>", "2 getCount() null value"},
      {"calls.search.call(u, '0101', 'NUMBER')", "<failed>", "2 search() null value"},
      {"pb.getCount.call(calls)", "<failed>", "2 getCount() null value"},
      {"new Photo(widget).search.call(pb, 'a', 1)", "<failed>", "2 search() null value"},
      {"u.read.call(calls, 16)", "0", "1 USIM() getting private date failed"},
      {"u.getState.call(sms)", "<failed>", "2 Fail to get private"},
      {"Device.isLocked.call(calls, 'SIM')", "<failed>", "2 js_device_isLocked() null value"},
      {"System.setEndKey.call(sms, true)", "<failed>", "2 widget is null"},
  });
}

}  // namespace
