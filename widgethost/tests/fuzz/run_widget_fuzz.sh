#!/bin/sh
# Runs the widget fuzz target (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) for VARN_FUZZ_SECONDS (10
# by default) with a fixed seed on a fresh handset root made from the build's image, seeded with the sample and
# test widgets. Any finding fails the test.
# Usage: run_widget_fuzz.sh BINARY SOURCE_DIR WORK_DIR HANDSETCTL IMAGE_DIR
set -eu
binary=$1 src=$2 work=$3 handsetctl=$4 image=$5
seconds=${VARN_FUZZ_SECONDS:-10}

root="$work/root"
rm -rf "$root" "$work/corpus"
mkdir -p "$root" "$work/corpus" "$work/findings"
"$handsetctl" --root "$root" create --image "$image" >/dev/null
export VARN_HANDSET_ROOT="$root"

for w in "$src/widgethost/samples/hello" "$src/widgethost/tests/widgets/clock"; do
    { cat "$w/main.xml"; printf '|||'; cat "$w/main.js"; } >"$work/corpus/$(basename "$w")"
done
printf '<?xml version="1.0"?><widget name="w" mainXML="page.xml" runningMode="DOCKED" onStart="f" onMessage="f"/>|||function f(a){print(a);include("x.js");w.loadXML("p.xml");w.createComponent("frame");w.sendMessage(null,"REPAINT",w,"x");}' \
    >"$work/corpus/widget"
# Every tag of the page with odd values: colours, font styles, alignment words, margin image texts, "\n".
printf '%s' '<?xml version="1.0"?><window name="p" x="-10" y="65535" width="480" height="800" bgColor="#12" bgAlpha="300" bgImage="a.png,1,2,x" leftSoftkey="" javascript="m.js" onKeyEvent="k"><frame name="f" autoSize="yes" bgColor="#GGHHII" scrollPointY="-5" traversable="1" autoScroll="true" scrollbarBgImage="s.png,3" scrollbarFgImage="" onTouchEvent="k"><text name="t" text="A\nB\n\n" multiline="true" autoSize="true" hAlign="RIGHTCENTER" vAlign="BOTTOMTOP" font="" fontSize="-3" fontStyle="BOLD ITALIC UNDERLINE SHADOW_WHITE" fontColor="#FFFFFFFF" ticker="true" lineGap="99999" onClick="k"/><image name="i" src="images/a.png" paintType="TILE" borderThickness="-2" hOffset="x" vOffset="70000" borderColor="#" focusedBorderColor="#000000" onFocused="k"/><listitem name="l"/><timer name="z"/></frame><window/><text/></window>|||function k(o,a,b,c){print(o.name+a+b+c);return a=="PRESS";}f.insert(99,t);t.font=null;t.fontSize=30;i.src="";i.setImage({});f.scrollPointY=120;p.setBounds(0,20,240,300);' \
    >"$work/corpus/tags"
# The list tags: rows from markup and script, odd list types, indices and item texts.
printf '%s' '<?xml version="1.0"?><window name="p" x="0" y="0" width="480" height="800"><listbox name="b" width="480" height="300" itemHeight="-4" separatorThickness="70000" selectedIndex="9" scrollPointY="-9" onItemSelected="k"><listitem name="r" bgImage="" focusedBgColor="#1"><text name="t" text="x"/><timer name="z"/></listitem><text name="s"/></listbox><simplelistbox name="q" width="480" height="200" listType="RADIO" fontSize="-1" itemBgColor1="#ZZ" onItemFocused="k"><simplelistitem name="a" text="" checked="true"/><simplelistitem name="c" text="xx" enable="false" image="n.png"/></simplelistbox></window>|||function k(o,i){print(o.name+i);}b.insert(-1,r);b.insert(99,r);b.removeItemAt(5);q.insert(-5,c);q.insert(99,a);a.text="";c.enable=true;q.listType="THUMBNAIL";q.focusedIndex=-1;q.removeItem(a);q.setFocusIndex(7);b.getItemAt(3);' \
    >"$work/corpus/lists"
# Tabs and spins: comma lists with empty pieces and spaces, a tab that turns into a spin and back, odd indices,
# arrows and fonts, and their handlers.
printf '%s' '<?xml version="1.0"?><window name="p" x="0" y="0" width="240" height="320"><tab name="t" width="240" height="30" items=",,a, b ,,," selectedIndex="2" traversable="1" bgImage="x.png,1,2,3,4,5" selectedTabImage="" leftArrowImage="a.png" fontSize="-8" fontStyle="BOLD" fontColor="#1" onTabChanged="k"/><tab name="u"/><spin name="s" y="40" width="240" height="30" items="," selectedIndex="-3" traversable="yes" rightArrowImage="" focusedBgImage="b.png," font="" onItemSelected="k"/><spin name="v" items=""/></window>|||function k(o,i){print(o.name+i);}t.items="1,2,3,4,5,6";t.insert(-5,",");t.insert(99,"");t.removeItemAt(0);t.removeItem("2");t.selectedIndex=4;t.items=",";t.removeAll();t.leftArrowImage=null;s.items=",,,,";s.insert(2,"x");s.removeItemAt(-1);s.selectedIndex=3;s.getItemAt(99);u.add("a");u.add("b");u.add("c");u.add("d");u.removeItemAt(1);v.insert(0,"q");' \
    >"$work/corpus/spin_tab"

# The page bars: titles with odd fonts and images, a sub-title with refused children, menu bars with comma lists
# of every shape (empty names, spaces, six names, a long text) and touches.
printf '%s' '<?xml version="1.0"?><window name="p" x="0" y="0" width="480" height="800"><maintitle name="m" width="480" height="60" caption="T" captionImage="" buttonImage="b.png" selectedButtonImage="" font="" fontStyle="SHADOW_WHITE OUTLINE" fontSize="-9" fontColor="#1" onButtonSelected="k"/><subtitle name="s" y="60" width="480" height="40" bgImage=""><timer name="z"/><text name="t" text="x"/><frame name="f"/><nope/><text name="u"/></subtitle><menubar name="b" y="700" width="480" height="100" bgImage="a.png" buttonBgImage="" separatorImage="s.png" buttonImages=",a.png,, b.png c" selectedButtonImages="a.png,b.png,c.png,d.png,e.png,f.png" onButtonSelected="k"/></window>|||function k(o,i){print(o.name+i);return i==2;}b.buttonImages="a.png,  b.png,c";b.selectedButtonImages=", ,";b.buttonImages=new Array(300).join("x,");b.buttonImages="a";b.buttonImages=null;b.buttonImages=7;b.selectedButtonImages="x y z,w";b.bgImage=null;b.separatorImage="";m.font="x";m.fontSize=9999;m.fontStyle=null;m.caption=null;m.buttonImage="";s.add(t);s.insert(-1,u);s.removeChildAt(9);s.getParent();b.setBounds(1,2,3);m.setBounds(0,0,"a",1);' \
    >"$work/corpus/bars"

# Buttons, check boxes and radio buttons: alignment and position words, fonts, box images, odd geometry and
# booleans, a group whose selection moves from script and a handler that answers.
printf '%s' '<?xml version="1.0"?><window name="p" x="0" y="0" width="480" height="800"><button name="b" x="-1" width="70000" text="" hAlign="LEFTRIGHT" vAlign="" font="" fontSize="-2" fontStyle="SHADOW" fontColor="#12" focusedFontColor="#" textImage="a.png" focusedTextImage="" bgImage="x.png" focusedBgImage="" disableBgImage="n.png" onClick="k"/><checkbox name="c" checked="1" textPosition="TOP" image="a.png" focusedImage="" disableImage="z.png" hAlign="CENTER" onCheckedChanged="k"/><radiobutton name="r" checked="true" textPosition="LEFT" hAlign="xLEFTx" vAlign="BOTTOM" onCheckedChanged="k"/><radiobutton name="s" x="65535" visible="2" onCheckedChanged="k"/></window>|||function k(o,on){print(o.name+on);return on;}s.checked=1;r.checked=true;r.x=-1;r.hAlign=null;r.text=5;c.checked=true;c.x="1";c.image=null;b.fontStyle="BOLD";b.font=null;b.onClick=k;s.visible=0;s.getParent();r.setFocus();c.setBounds(1,2,3,4);' \
    >"$work/corpus/toggles"
# Popups: every type word and an unknown one, texts with line breaks, odd auto-close times, progress values out of
# range, focused buttons of one- and two-button boxes, a button font, shown, closed and retyped.
printf '%s' '<?xml version="1.0"?><window name="p" x="0" y="0" width="480" height="800"><popup name="a" popupType="CONFIRM" text="A\nB" subText="" checkText="c" autoCloseTime="-5" focusedButton="CANCEL" buttonFont="x" onButtonSelected="k" onKeyEvent="k"/><popup name="b" popupType="PASSWORD"/><popup name="c" popupType="NOPE" autoCloseTime="70000"/><popup/></window>|||function k(o,a,b){print(o.name+a+b);}a.show();a.show();a.close();b.show();b.close();c.popupType="PROGRESS";c.progressValue=150;c.progressMinValue=200;c.progressMaxValue=-1;c.progressValue=50;c.popupType="WORKING";c.progressValue;c.popupType="CHECK_YESNO";c.checkText=null;c.focusedButton="OK";c.focusedButton=3;c.popupType="CHECK_MESSAGE";c.focusedButton="CANCEL";a.buttonFont=null;a.buttonFont=7;a.buttonFont="";a.popupType="YESNO";a.autoCloseTime=1;a.show();a.text=null;a.subText="s";' \
    >"$work/corpus/popup"
# The value bars: ranges that cross, values outside them, words for numbers, image texts of every shape, the
# slider's value handler changing its own value, and their natives with odd arguments.
printf '%s' '<?xml version="1.0"?><window name="p" x="0" y="0" width="480" height="800"><progressbar name="b" width="-5" height="70000" minValue="90" maxValue="10" value="-1" bgImage="" barImage="a.png,1" disableBgImage="b.png" visible="no" onFocused="k"/><progressbar name="c"/><slider name="s" y="100" width="480" height="60" minValue="50" maxValue="50" value="x" thumbImage="t.png" disableBarImage="" disableThumbImage="d.png" enable="0" onValueChanged="k"/><slider name="u" width="1" height="1" thumbImage="" onValueChanged="nope"/></window>|||function k(o,v){print(o.name+v);s.value=v-1;return v>2;}s.minValue=-99;s.maxValue=2147483647;s.value=60;s.value=60;s.value=1e10;s.value="7";s.value=undefined;b.maxValue=b.minValue;b.value=null;b.barImage=undefined;b.bgImage={};s.thumbImage=null;u.value=100;u.setBounds(0,0,-1,-1);s.setFocus(1);s.refresh(2);c.getParent();s.setBounds(1,2,3,undefined);s.onValueChanged=5;' \
    >"$work/corpus/values"
# The text entry tags: odd numbers, flags, mode words, password characters, pictures and lengths, texts with line
# breaks past their limit, and the natives.
printf '%s' '<?xml version="1.0"?><window name="p" x="0" y="0" width="240" height="320"><textfield name="a" width="240" height="90" text="a\nb\n\n\r\nc" maxLength="-7" lineGap="-3" visible="2" readonly="3" passwordChar="" inputMode="NUMKOR" inputRestriction="" bgAlpha="999" focusedBgColor="#G" fontSize="0" onTextChanged="k" onClick="k"/><textfield name="b" bgColor="#1" bgImage="" fontStyle="BOLD" multiline="x"/><textfieldEx name="e" y="100" width="240" height="30" useType="XSUBMITX" leftImage="l.png" submitImage="" focusedSubmitImage="s.png" maxLength="0" readonly="yes" passwordChar="**" inputMode="eng" onSubmit="k" onTextChanged="k"/><textfieldEx name="f" useType="DEFAULT" text="0123456789012345678901"/></window>|||function k(o){print(o.name+o.text);return true;}a.text=new Array(400).join("xy\n");a.maxLength=3;a.lineGap=2.5;a.visible=null;a.passwordChar="#";a.text="1234";a.getLineCount();a.setBounds(0,0,1e9,-1);e.useType="SUBMIT";e.maxLength=-1;e.fontSize=1.5;e.submitImage=null;e.setBounds(1,2,3);f.text=null;f.inputRestriction="NUM";f.readonly=true;f.setFocus();a.getParent();' \
    >"$work/corpus/text_entry"
# Time pickers: both start types and an unknown one, hours and minutes out of range and as words, both halves of
# the day and an unknown one, handler names; USERINPUT over odd saved values, shown twice, closed, stepped by keys.
printf '%s' '<?xml version="1.0"?><window name="p" x="0" y="0" width="480" height="800"><timepicker name="t" startTimeType="USERINPUT" selectedHour="25" selectedMinute="-1" selectedAmPm="PM" onButtonSelected="k" onKeyEvent="k" onTimeSelected="k"/><timepicker name="u" startTimeType="LATER" selectedHour="x" selectedAmPm="NOON"/><timepicker name="v" selectedHour="13"/><timepicker/></window>|||function k(o,a,b){print(o.name+a+b);o.close();}t.show();t.show();t.close();t.selectedHour=23;t.selectedMinute=59;t.selectedAmPm="AM";t.startTimeType="USERINPUT";t.startTimeType="NOW";t.startTimeType=null;t.selectedHour=1e10;t.selectedMinute="5";t.selectedAmPm=7;t.onButtonSelected=5;v.show(1);v.close(null);u.show();u.close();t.selectedHour;t.selectedAmPm;' \
    >"$work/corpus/timepicker"

# The date picker: start types of every kind and none, one past the longest, dates outside the calendar's years,
# whole and partial years and months, days past the month, its natives with odd arguments, shown and closed.
printf '%s' '<?xml version="1.0"?><window name="p" x="0" y="0" width="480" height="800"><datepicker name="d" startDateType="USERINPUT" selectedYear="2099" selectedMonth="12" selectedDay="31" onDateChanged="k" onButtonSelected="k" onKeyEvent="k" onTouchEvent="k" onFocused="k"/><datepicker name="e" startDateType="YESTERDAY" selectedYear="1899" selectedMonth="0" selectedDay="-3"/><datepicker name="f" startDateType="" selectedMonth="x"/><datepicker/></window>|||function k(o,a){print(o.name+a+o.getWeekDay()+o.getLunarDate());}d.show();d.show();d.selectedDay=32;d.selectedMonth=13;d.selectedMonth=1;d.selectedMonth=2;d.selectedYear=20;d.selectedYear=2100;d.selectedYear=-2147483647;d.selectedYear=2;d.startDateType=new Array(133).join("Y");d.startDateType="TOMORROW";d.startDateType=null;d.startDateType={};d.refresh();d.close();d.close(1);e.getWeekDay(2);e.getLunarDate();e.selectedDay=1e10;e.onDateChanged=3;f.show();f.startDateType="TODAY";f.startDateType="TODAY";f.close();' \
    >"$work/corpus/datepicker"
cat "$src/rotel/tests/fuzz/lsan.supp" "$src/widgethost/tests/fuzz/lsan.supp" >"$work/lsan.supp"
export LSAN_OPTIONS="suppressions=$work/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=16384 \
    -print_final_stats=1 "$work/corpus"
