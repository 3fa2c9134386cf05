// The test widget: the question shows at the start; its answer brings up the PIN box, whose digits are printed.
function started() {
    ask.show();
    print("popup started");
}
function stopped() { print("popup stopped"); }
function answered(o, answer, checked) {
    print("onButtonSelected " + o.name + " " + answer);
    if (o.name == "ask") pin.show();
}
function keyed(o, action, name) { print("key " + o.name + " " + action + " " + name); }
