package com.shopkeeper.game;

import java.util.ArrayList;
import java.util.List;

/**
 * A stand-in for the host activity in the tests: it writes down every call
 * with its arguments and answers a rewarded video with its reason through
 * the game's bridge, as the real activity does when the viewer has earned
 * the reward.
 */
public class CusActivity {
    public static CusActivity gActivity;
    public static boolean answerVideos = true;

    private static final List<String> calls = new ArrayList<>();
    private String hostObject = "";
    private String hostMethod = "";

    public static void start() {
        calls.clear();
        gActivity = new CusActivity();
    }

    public static void stop() {
        gActivity = null;
    }

    public static String calls() {
        return String.join("\n", calls);
    }

    /** Sends `text` to the receiver the game registered, as the activity would. */
    public static void answer(String text) {
        GameBridge.sendMessage(gActivity.hostObject, gActivity.hostMethod, text);
    }

    private static void record(String call) {
        calls.add(call);
    }

    public void setHostInfo(String name, String methodName) {
        record("setHostInfo(" + name + ", " + methodName + ")");
        hostObject = name;
        hostMethod = methodName;
    }

    public void initAds() { record("initAds()"); }
    public void showBanner() { record("showBanner()"); }
    public void showDialogAd(int y, boolean bOnly) { record("showDialogAd(" + y + ", " + bOnly + ")"); }

    public void showVideoAd(String reason) {
        record("showVideoAd(" + reason + ")");
        if (answerVideos) GameBridge.sendMessage(hostObject, hostMethod, reason);
    }

    public void report(String key) { record("report(" + key + ")"); }
    public void checkResumeAd() { record("checkResumeAd()"); }
    public void xxBackPressed() { record("xxBackPressed()"); }
    public void moreGames() { record("moreGames()"); }
    public void gotoYinsiActivity() { record("gotoYinsiActivity()"); }
    public void gotoFuwuxieyiActivity() { record("gotoFuwuxieyiActivity()"); }
}
