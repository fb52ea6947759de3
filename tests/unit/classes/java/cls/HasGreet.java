package cls;

public class HasGreet {
    public String greet() { return "class"; }
}
