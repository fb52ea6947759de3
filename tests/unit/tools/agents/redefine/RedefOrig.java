/* The class as the program first loads it. */
class RedefOrig implements Runnable {
    static Runnable midway;
    int count;

    public void run() {
        count++;
    }

    public String message() {
        return "old message";
    }

    static int twice(int x) {
        if (midway != null) {
            midway.run();
        }
        return 2 * x;
    }

    static String running() {
        String before = "old before";
        int t = twice(21);
        return before + " " + t + ", old after";
    }
}

class RedefPair {
    static String value() {
        return "pair one";
    }
}
