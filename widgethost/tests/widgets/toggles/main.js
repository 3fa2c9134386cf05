// The test widget: every change of a radio button or the check box prints its name and new state.
function started() { print("toggles started, selected " + one.checked + " " + two.checked + " " + three.checked); }
function stopped() { print("toggles stopped"); }
function changed(o, on) { print("onCheckedChanged " + o.name + " " + on); }
