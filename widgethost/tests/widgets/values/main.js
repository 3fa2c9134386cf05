// The test widget: every change of the slider's value is printed and shown by the progress bar.
function started() {
    slider.setFocus();
    print("values started " + slider.value + " " + progress.value);
}
function stopped() { print("values stopped"); }
function changed(o, v) {
    progress.value = v;
    print("onValueChanged " + v + " " + progress.value);
}
