function onStart() { print("clock started"); }
function onKey(e) { return e.code == "SELECT"; }
