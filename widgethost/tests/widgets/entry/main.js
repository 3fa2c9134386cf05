// The test widget: the note area gets thirty lines (its caret then stands at the end) and the focus; the search
// field prints its submits and its text after each change.
function started() {
    var lines = [];
    for (var i = 1; i <= 30; i++) lines.push("Line " + (i < 10 ? "0" + i : i));
    notes.text = lines.join("\n");
    notes.setFocus();
    print("entry started, " + notes.getLineCount() + " lines");
}
function stopped() { print("entry stopped"); }
function submitted(o) { print("onSubmit " + o.name); return true; }
function changed(o) { print("onTextChanged " + o.name + " [" + o.text + "]"); return true; }
