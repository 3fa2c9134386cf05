// The test widget: the calendar shows at the start on 15 March 2010; its end prints the answer and the date.
function started() {
    pick.show();
    print("datepicker started");
}
function stopped() { print("datepicker stopped"); }
function answered(o, answer) {
    print("onButtonSelected " + o.name + " " + answer + " " + o.selectedYear + "-" + o.selectedMonth + "-" +
          o.selectedDay + " " + o.getWeekDay() + " " + o.getLunarDate());
}
function keyed(o, action, name) { print("key " + o.name + " " + action + " " + name); }
