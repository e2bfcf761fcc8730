package com.shopkeeper.game;

/**
 * The host activity's way back into the game. The game names a scene object
 * and a method when it registers ("setHostInfo"); the activity answers by
 * calling {@link #sendMessage} with those two names and a text, from any
 * thread. The game delivers the text on its own main thread in its next
 * frame. A rewarded video is answered with its reason ("myVideoTag") once
 * the viewer has earned the reward; a skipped or failed video is not
 * answered at all.
 */
public final class GameBridge {
    private GameBridge() {}

    public static native void sendMessage(String objectName, String methodName, String message);
}
