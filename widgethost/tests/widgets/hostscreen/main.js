// The test widget of the host screen: it prints what it hears; SELECT shows its question, whose answer is followed
// by a call that fails in the bindings (show on an object that is no popup), which ends the widget.
function started(argument) { print("host started"); }
function stopped() { print("host stopped"); }
function heard(name, result, detail) { print("message " + name + " " + result + " " + detail); }
function keyed(source, action, key) {
    print("key " + action + " " + key);
    if (key == "SELECT" && action == "PRESS") ask.show();
    return key == "SELECT";
}
function answered(o, answer) {
    print("answered " + answer);
    ask.show.call(panel);
}
