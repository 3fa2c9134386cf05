// The test widget: every handler prints what it gets. Key 1 makes the rows keep every key (focus traversal
// stops), key 2 lets them go again, key 9 prints the frame's scroll point.
var hold = false;
function started() { print("gallery started, title " + (title.width > 20 ? "sized" : "unsized")); }
function stopped() { print("gallery stopped"); }
function focused(o, gained) { print("focus " + o.name + " " + gained); }
function key(o, action, name) {
    print("key " + o.name + " " + action + " " + name);
    if (action != "PRESS") return hold;
    if (name == "1") { hold = true; return true; }
    if (name == "2") { hold = false; return true; }
    if (name == "9") { print("scroll " + list.scrollPointY); return true; }
    if (hold) return true;
}
function touch(o, action, x, y) { print("touch " + o.name + " " + action); }
function clicked(o) { print("click " + o.name); return true; }
