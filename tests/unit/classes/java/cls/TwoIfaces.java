package cls;

public abstract class TwoIfaces implements Greeter, Task {
}
