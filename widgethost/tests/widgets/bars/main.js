// The test widget: the tab takes the focus; its key 5 gives it five items (a spin in place of the strip); every
// handler prints what it gets.
function started() {
    tab.setFocus();
    print("bars started, tab of " + tab.getItemCount());
}
function stopped() { print("bars stopped"); }
function tabChanged(o, i) { print("onTabChanged " + i); }
function tabKey(o, action, name) {
    if (action == "PRESS" && name == "5") {
        tab.items = "Mail,News,Chat,Maps,Shop";
        print("tab of " + tab.getItemCount());
        return true;
    }
}
function spun(o, i) { print("onItemSelected " + i + " " + o.selectedIndex); }
function barButton(o, i) { print("onButtonSelected " + i); }
