package cls;

// Lays out its fields as the VM's Throwable does, so that the engine's tests can make and throw
// instances without the class library.
public class Fault {
    Object backtrace;
    String detailMessage;
    int[] pcTrace;
    Object cause;
}
