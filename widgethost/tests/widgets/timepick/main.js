// The test widget: the time picker shows at the start; its answer is printed with the time it holds, then the
// widget closes it.
function started() {
    alarm.show();
    print("timepick started");
}
function stopped() { print("timepick stopped"); }
function answered(o, answer) {
    print("onButtonSelected " + answer + " " + o.selectedHour + ":" + o.selectedMinute + " " + o.selectedAmPm);
    o.close();
}
function keyed(o, action, name) { print("key " + o.name + " " + action + " " + name); }
