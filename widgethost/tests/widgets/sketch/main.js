// The test widget: draws on the canvas once, counts the timer's first ten ticks in a text, and fades a text when
// SELECT is pressed. Narrow text is the handset's code page: "\xC7\xD1\xB1\xDB \xB1\xD7\xB8\xB2" is Korean for
// "Hangul picture" in CP949 bytes.
var ticks = 0;
var fade = new Animator();

function started() {
    board.fillRect(0, 0, 440, 300, 0xF0E8D0);
    board.drawLine(10, 10, 200, 10, 0x203080, 1);
    board.drawLine(10, 30, 200, 90, 0xC02020, 1);
    board.drawLine(12, 120, 198, 120, 0x208040, 4);
    board.drawLine(220, 12, 220, 130, 0x8030A0, 6);
    board.fillArc(250, 20, 160, 120, 30, 270, 0xE08020);
    board.drawString("\xC7\xD1\xB1\xDB \xB1\xD7\xB8\xB2", 20, 160, "DEFAULT", 35, "PLAIN", 0x102040);
    var picture = new XImage(widget);
    picture.src = "images/quads.png";
    board.drawImage(picture, 260, 170, 160, 100, 0, 0, 80, 50);
    board.refresh();
    print("sketch drawn");
    ticker.start();
}

function stopped() { print("sketch stopped"); }

function tick(timer) {
    ticks++;
    count.text = "" + ticks;
    print("tick " + ticks);
    if (ticks == 10) timer.stop();
}

function key(o, action, name) {
    if (action != "PRESS" || name != "SELECT") return false;
    fade.type = "FADE";
    fade.target = faded;
    fade.frameCount = 8;
    fade.onStart = "fadeStarted";
    fade.onFinish = "fadeFinished";
    print("fade " + fade.start());
    return true;
}

function fadeStarted() { print("onStart"); }
function fadeFinished() { print("onFinish"); }
