function onStart() { print("clock started"); }
function onKey(source, action, key) { return key == "SELECT"; }
