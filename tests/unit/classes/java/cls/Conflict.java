package cls;

public abstract class Conflict implements Greeter, Other {
}
