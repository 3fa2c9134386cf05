// The test widget of the host screen: it prints what it hears; SELECT shows its question, whose answer asks the
// host to open the package "broken.widget" in its place (a package that cannot be opened).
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
    widget.sendMessage(null, "INVOKE_WIDGET", "/My Storage/broken.widget", "");
}
