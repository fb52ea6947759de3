/* New bodies of the same shape: other constants (at other pool indexes), more locals; twice
 * stays as it was. */
class RedefBody implements Runnable {
    static Runnable midway;
    int count;

    public void run() {
        count += 10;
    }

    public String message() {
        String first = "new";
        long filler = System.nanoTime() & 0;
        String second = " message";
        return first + second + (filler == 0 ? "" : "?");
    }

    static int twice(int x) {
        if (midway != null) {
            midway.run();
        }
        return 2 * x;
    }

    static String running() {
        String unused = "a constant the old code never had";
        double more = 1.5;
        String before = "new before";
        int t = twice(21);
        return before + " " + t + ", new after" + (more > 2 ? unused : "");
    }
}

/* The second class's new body. */
class RedefPaiB {
    static String value() {
        return "pair two";
    }
}

/* A second class that gains a method: refused. */
class RedefPaiX {
    static String value() {
        return "pair three";
    }

    static void more() {
    }
}

/* RedefWarm's new bodies: other constants and the other static field. */
class RedefWarN implements RedefGreeter {
    static int base = 1;
    static int other = 100;

    public String greet() {
        return "hot greet " + other;
    }

    String text() {
        return "hot text " + other;
    }
}

/* RedefMark with other annotations. */
@RedefNote("second class")
class RedefMarl {
    @RedefNote("second method")
    void mark() {
    }
}

/* RaceMark with another annotation. */
@RaceNote("second")
class RaceMarl {
}
