// The benchmark's widget: a blue page with a yellow panel; it tells what it hears and keeps the SELECT key.
function onStart(argument) { print("hello started"); }
function onStop() { print("hello stopped"); }
function onKey(source, action, key) {
    print("key " + action + " " + key);
    return key == "SELECT";
}
