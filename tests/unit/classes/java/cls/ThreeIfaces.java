package cls;

public abstract class ThreeIfaces implements Greeter, Task, Marker {
}
