package cls;

// Declares no run(): the interface's abstract method gets a slot of its own.
public abstract class Miranda implements Task {
    public int size() { return 0; }
}
