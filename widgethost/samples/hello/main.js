// The sample widget (its texts in the handset's Korean code page, as the toolkit shows them): the button has the focus at the start; every key that reaches a part is told on the status
// line and printed, and the button keeps SELECT, each press counted. A city chosen from the list and a name
// submitted from the text field show on the status line too.
var presses = 0;
function onStart(argument) {
    hello.setFocus();
    print("hello started");
}
function onStop() { print("hello stopped"); }
function heard(source, action, key) {
    print("key " + action + " " + key);
    if (source.name == "hello" && key == "SELECT") {
        if (action == "PRESS") status.text = "Hello! (" + (++presses) + ")";
        return true;
    }
    status.text = source.name + ": " + action + " " + key;
    return false;
}
function clicked(source) { status.text = "Hello! (" + (++presses) + ")"; }
function chosen(list, index) { status.text = "Chosen: " + ["Seoul 서울", "Busan 부산", "Jeju 제주"][index]; }
function submitted(field) {
    status.text = "반갑습니다, " + field.text + "!";
    return true;
}
