/* Variants of RedefOrig whose shape differs, each refused with its own error. */
class RedefAddM implements Runnable {
    static Runnable midway;
    int count;
    public void run() { }
    public String message() { return ""; }
    static int twice(int x) { return x; }
    static String running() { return ""; }
    void added() { }
}

class RedefDelM implements Runnable {
    static Runnable midway;
    int count;
    public void run() { }
    static int twice(int x) { return x; }
    static String running() { return ""; }
}

class RedefModM implements Runnable {
    static Runnable midway;
    int count;
    public void run() { }
    private String message() { return ""; }
    static int twice(int x) { return x; }
    static String running() { return ""; }
}

class RedefAddF implements Runnable {
    static Runnable midway;
    int count;
    int added;
    public void run() { }
    public String message() { return ""; }
    static int twice(int x) { return x; }
    static String running() { return ""; }
}

class RedefSupr extends Exception implements Runnable {
    static Runnable midway;
    int count;
    public void run() { }
    public String message() { return ""; }
    static int twice(int x) { return x; }
    static String running() { return ""; }
}

class RedefIntf implements Runnable, Cloneable {
    static Runnable midway;
    int count;
    public void run() { }
    public String message() { return ""; }
    static int twice(int x) { return x; }
    static String running() { return ""; }
}

final class RedefFinl implements Runnable {
    static Runnable midway;
    int count;
    public void run() { }
    public String message() { return ""; }
    static int twice(int x) { return x; }
    static String running() { return ""; }
}
