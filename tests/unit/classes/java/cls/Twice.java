package cls;

// Implements Task directly and through Miranda: one pair in the implements array.
public class Twice extends Miranda implements Task {
    public void run() {}
}
